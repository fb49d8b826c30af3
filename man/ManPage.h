#pragma once

#include <boost/program_options/options_description.hpp>

#include <string>
#include <vector>

// The manual page's option list, written from the same option table that
// --help prints, so the two cannot disagree.
namespace manPage {

// Text as roff shows it literally: backslashes and hyphens escaped, a
// leading dot or quote kept from being read as a request.
std::string roff(const std::string& text);

// The groups of options --help lists: a subsection per caption, a tagged
// paragraph per option with its parameter and default as --help writes them.
std::string
optionList(const std::vector<const boost::program_options::options_description*>& groups);

// The page: the template with @VERSION@ and @OPTIONS@ replaced.
std::string page(std::string pageTemplate, const std::string& version,
                 const std::vector<const boost::program_options::options_description*>& groups);

} // namespace manPage
