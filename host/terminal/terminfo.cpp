#include "host/terminal/terminfo.hpp"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <string_view>

namespace kavron {

namespace {

bool present(const char* value) { return value != nullptr && value != reinterpret_cast<const char*>(-1); }

std::string without_padding(std::string_view value) {
    std::string out;
    while (!value.empty()) {
        if (value.starts_with("$<")) {
            auto close = value.find('>');
            if (close != std::string_view::npos) {
                value.remove_prefix(close + 1);
                continue;
            }
        }
        out += value.front();
        value.remove_prefix(1);
    }
    return out;
}

}  // namespace

Terminfo::Terminfo(int fd) {
    const char* type = std::getenv("TERM");
    load(nullptr, type != nullptr ? type : "", fd);
}

Terminfo::Terminfo(const std::string& type) { load(type.c_str(), type, -1); }

void Terminfo::load(const char* type, const std::string& name, int fd) {
    int error = 0;
    if (setupterm(type, fd, &error) != OK) {
        problem_ = "cannot use the terminal type '" + name + "' (check TERM)";
        return;
    }
    loaded_ = true;
    if (!present(tigetstr("cup"))) problem_ = "the terminal type '" + name + "' cannot place the cursor (check TERM)";
}

Terminfo::~Terminfo() {
    if (loaded_) del_curterm(cur_term);
}

std::string Terminfo::string(const char* name) const {
    if (!loaded_) return {};
    const char* value = tigetstr(name);
    return present(value) ? without_padding(value) : std::string();
}

int Terminfo::number(const char* name) const {
    if (!loaded_) return -1;
    int value = tigetnum(name);
    return value >= 0 ? value : -1;
}

bool Terminfo::flag(const char* name) const { return loaded_ && tigetflag(name) > 0; }

TerminalCapabilities Terminfo::capabilities() const {
    TerminalCapabilities c;
    c.cup = string("cup");
    c.hpa = string("hpa");
    c.vpa = string("vpa");
    c.cuf = string("cuf");
    c.cub = string("cub");
    c.cud = string("cud");
    c.cuu = string("cuu");
    c.cuf1 = string("cuf1");
    c.cub1 = string("cub1");
    c.cud1 = string("cud1");
    c.cuu1 = string("cuu1");
    c.cr = string("cr");
    c.home = string("home");
    c.clear = string("clear");
    c.sgr0 = string("sgr0");
    c.setaf = string("setaf");
    c.setab = string("setab");
    c.op = string("op");
    c.bold = string("bold");
    c.blink = string("blink");
    c.rev = string("rev");
    c.smul = string("smul");
    c.rmul = string("rmul");
    c.smacs = string("smacs");
    c.rmacs = string("rmacs");
    c.rep = string("rep");
    c.ech = string("ech");
    c.am = flag("am");
    c.xenl = flag("xenl");
    c.bce = flag("bce");
    return c;
}

std::string expand(const std::string& capability, int first, int second) {
    if (capability.empty()) return {};
    const char* out = tiparm(capability.c_str(), first, second);
    return out != nullptr ? std::string(out) : std::string();
}

}  // namespace kavron
