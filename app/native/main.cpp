#include "app/native/native_host.hpp"
#include "app/program.hpp"

int main(int argc, char** argv) { return kavron::program_main(argc, argv, kavron::native_host()); }
