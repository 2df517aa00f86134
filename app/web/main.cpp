// The program in the web page: the page's script passes its address's parameters as the
// arguments, each as name=value, both percent-encoded; the browser is the screen, the
// keyboard and the speaker, and its device (keys, touch) decides the menu's words.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/messages.hpp"
#include "app/page_options.hpp"
#include "app/program.hpp"
#include "app/web/browser.hpp"

namespace {

constexpr const char* drive_a = "/drive-a";  // a directory in the page's memory
constexpr int status_usage = 2;

}  // namespace

int main(int argc, char** argv) {
    std::vector<kavron::PageParameter> parameters;
    for (int i = 1; i < argc; ++i)
        if (auto parameter = kavron::page_parameter(argv[i])) parameters.push_back(*parameter);
    kavron::PageOptions page = kavron::page_options(parameters, drive_a);
    if (!page.options) {
        kavron::complain(STDERR_FILENO, page.error);
        std::exit(status_usage);
    }
    page.options->web_menu = kavron::browser_device();
    page.options->transcript = true;  // into the page's live region
    // The parameters passed over concern the page's author, not its visitor: the console.
    if (!page.notice.empty()) kavron::complain(STDOUT_FILENO, page.notice);
    std::error_code ignored;
    std::filesystem::create_directory(drive_a, ignored);
    kavron::Browser browser;
    const int status = kavron::run_with_options(*page.options, kavron::browser_host(browser));
    // After an asynchronous wait main's own return value is lost: exit says it.
    std::exit(status);
}
