// scripts/web on a port another program listens on: one line saying so, status 1, before
// anything is installed or built.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/process.hpp"

namespace kavron {
namespace {

using testing::read_file;
using testing::ScratchDir;

TEST(WebScript, APortInUseGivesOneLine) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;  // any free port
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));

    ScratchDir dir;
    const std::string command = std::string("'") + KAVRON_SOURCE_DIR + "/scripts/web' --port " + port + " >'" +
                                dir.file("out") + "' 2>'" + dir.file("err") + "' </dev/null";
    const int status = std::system(command.c_str());
    close(listener);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(read_file(dir.file("err")), "web: port " + port + " is in use; try --port N\n");
    EXPECT_EQ(read_file(dir.file("out")), "");
}

}  // namespace
}  // namespace kavron
