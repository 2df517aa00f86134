#include "frame/program.hpp"

int main(int argc, char** argv) { return kavron::program_main(argc, argv); }
