// The program with a test scene in place of the demonstrations:
//   kavron-test-scenes SCENE [kavron-demo options]
#include <iostream>
#include <vector>

#include "frame/native/native_host.hpp"
#include "tests/support/scenes.hpp"

int main(int argc, char** argv) {
    kavron::ProgramRun scene = argc >= 2 ? kavron::testing::scene_named(argv[1]) : nullptr;
    if (scene == nullptr) {
        std::cerr << "usage: kavron-test-scenes picture|keys|break|tone [options]\n";
        return 2;
    }
    std::vector<const char*> arguments = {argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    return kavron::program_main(static_cast<int>(arguments.size()), arguments.data(), kavron::native_host(), scene);
}
