#pragma once
// The demonstrations the selector picks: its value, the name the command line uses, and the
// first scene. Any other selector value goes straight to the common exit.

#include <array>
#include <cstdint>
#include <string_view>

#include "demos/docs/docs.hpp"
#include "demos/fileutil/fileutil.hpp"
#include "demos/install/install.hpp"
#include "demos/mail/mail.hpp"

namespace kavron {

class Runtime;

struct DemoChoice {
    std::int16_t selector;
    std::string_view name;
    std::string_view title;    // as the menu names it
    void (*run)(Runtime& rt);  // never returns
};

inline constexpr std::array<DemoChoice, 4> demo_choices{{
    {3, "install", "Install", run_install_demo},
    {5, "fileutil", "File Utility", file_utility_intro},
    {7, "mail", "Electronic Mail", mail_introduction},
    {9, "docs", "Documentation", show_documentation_page},
}};

// The demonstration a selector names, or null.
constexpr const DemoChoice* demo_for_selector(std::int16_t selector) {
    for (const DemoChoice& choice : demo_choices)
        if (choice.selector == selector) return &choice;
    return nullptr;
}

// The demonstration a command-line name names, or null.
constexpr const DemoChoice* demo_named(std::string_view name) {
    for (const DemoChoice& choice : demo_choices)
        if (choice.name == name) return &choice;
    return nullptr;
}

}  // namespace kavron
