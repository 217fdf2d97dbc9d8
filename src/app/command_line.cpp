#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace brisolo {

namespace {

// The options QApplication takes for itself, without their leading "-"; Qt accepts them
// with one dash or two.
constexpr std::array<std::string_view, 15> kQtOptionsWithValue = {"platform",
                                                                  "platformpluginpath",
                                                                  "platformtheme",
                                                                  "plugin",
                                                                  "style",
                                                                  "stylesheet",
                                                                  "display",
                                                                  "geometry",
                                                                  "qwindowgeometry",
                                                                  "qwindowicon",
                                                                  "icon",
                                                                  "qwindowtitle",
                                                                  "title",
                                                                  "session",
                                                                  "name"};
constexpr std::array<std::string_view, 5> kQtFlags = {"reverse", "widgetcount", "sync", "nograb",
                                                      "dograb"};

bool Among(std::string_view name, const auto& list) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    if (!arguments.empty()) line.qtArguments.push_back(arguments.front());
    bool options = true;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (options && a == "--") {
            options = false;
            continue;
        }
        if (!options || a.size() < 2 || a.front() != '-') {
            if (line.deck.empty()) line.deck = a;
            continue;
        }
        if (a == "-h" || a == "--help") {
            line.action = CommandLine::Action::Usage;
            return line;
        }
        if (a == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        }
        const std::string_view name =
            std::string_view(a).substr(a.compare(0, 2, "--") == 0 ? 2 : 1);
        if (Among(name, kQtFlags)) {
            line.qtArguments.push_back(a);
        } else if (Among(name, kQtOptionsWithValue) && i + 1 < arguments.size()) {
            line.qtArguments.push_back(a);
            line.qtArguments.push_back(arguments[++i]);
        } else {
            line.action = CommandLine::Action::Refuse;
            line.refused = a;
            return line;
        }
    }
    return line;
}

}  // namespace brisolo
