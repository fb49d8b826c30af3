/*
 * Turns tables of options into roff markup and sets the result into a page template. Data flows
 * from page to optionList, which walks the groups in the order given and builds each entry with
 * caption, names and roff. Headings, name forms and parameters come from Boost's own formatting of
 * the tables, so a change in that formatting shows up here. No state is kept between calls.
 */
#include "man/ManPage.h"

#include <boost/program_options/cmdline.hpp>

#include <sstream>

namespace po = boost::program_options;

namespace {

// The search resumes behind the inserted text, so a replacement that contains the marker is not
// expanded again. The marker must not be empty: it would be found at every position and the loop
// would not end.
void replaceAll(std::string& text, const std::string& marker, const std::string& by) {
    for (std::size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + by.size()))
        text.replace(at, marker.size(), by);
}

// "-e [ --e ]" as the help shows a name with its short form: "-e, --e".
std::string names(const po::option_description& option) {
    const std::string longName = "--" + option.long_name();
    // Boost starts the formatted name with "--" when there is no short form.
    if (option.format_name().compare(0, 2, "--") == 0)
        return "\\fB" + manPage::roff(longName) + "\\fR";
    const std::string shortName =
        option.canonical_display_name(po::command_line_style::allow_dash_for_short);
    return "\\fB" + manPage::roff(shortName) + "\\fR, \\fB" + manPage::roff(longName) + "\\fR";
}

// A group's caption, the first line of its description output ("General options:").
std::string caption(const po::options_description& group) {
    // Boost has no accessor for a group's caption, so the whole group is printed for its first
    // line.
    std::ostringstream out;
    out << group;
    std::string line = out.str().substr(0, out.str().find('\n'));
    if (!line.empty() && line.back() == ':')
        line.pop_back();
    return line;
}

} // namespace

namespace manPage {

std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // The zero-width \& goes in after the escaping; before it, its own backslash would be escaped.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

std::string optionList(const std::vector<const po::options_description*>& groups) {
    std::ostringstream out;
    for (const po::options_description* group : groups) {
        out << ".SS " << roff(caption(*group)) << "\n";
        for (const auto& option : group->options()) {
            out << ".TP\n" << names(*option);
            const std::string parameter = option->format_parameter();
            // "arg (=1)": the placeholder in italics, the default as written.
            if (parameter.compare(0, 3, "arg") == 0)
                out << " \\fIarg\\fR" << roff(parameter.substr(3));
            else if (!parameter.empty())
                out << " " << roff(parameter);
            out << "\n" << roff(option->description()) << "\n";
        }
    }
    return out.str();
}

std::string page(std::string pageTemplate, const std::string& version,
                 const std::vector<const po::options_description*>& groups) {
    replaceAll(pageTemplate, "@VERSION@", version);
    // The marker includes its line end because the list brings its own.
    replaceAll(pageTemplate, "@OPTIONS@\n", optionList(groups));
    return pageTemplate;
}

} // namespace manPage
