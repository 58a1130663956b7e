// The manual page of orvek-render against its --help: the same options,
// with the same short forms, and no option the host does not know.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "host_run.h"

namespace {

using Options = std::set<std::string>;

// The page as a reader sees its words: "\-" is a hyphen, font changes and
// the other escapes that join words ("\fB", "\%", "\&") vanish.
std::string page_text()
{
    std::ifstream file(ORVEK_MANUAL_PAGE_PATH);
    std::stringstream contents;
    contents << file.rdbuf();
    std::string text = std::regex_replace(contents.str(), std::regex(R"(\\f(?:[BIRP]|\(..|\[[^\]]*\]))"), "");
    text = std::regex_replace(text, std::regex(R"(\\[-])"), "-");
    return std::regex_replace(text, std::regex(R"(\\[%&])"), "");
}

// Every "--word" anywhere in text.
Options long_options_in(const std::string& text)
{
    Options options;
    const std::regex option(R"((?:^|[^A-Za-z0-9-])(--[a-z][a-z0-9-]*))");
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) options.insert((*it)[1]);
    return options;
}

// The options that head an entry: "-m, --module" gives "-m=--module", a long
// option alone gives itself. Help lines start with them after a short indent
// (descriptions stand further in); the page's entries are the lines after
// each ".TP".
Options entries_in(const std::string& text, bool after_tp)
{
    Options entries;
    const std::regex head(R"(^ {0,8}(?:(-[A-Za-z]), )?(--[a-z][a-z0-9-]*))");
    std::istringstream lines(text);
    bool heading = !after_tp;
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (heading && std::regex_search(line, match, head))
            entries.insert(match[1].matched ? match[1].str() + "=" + match[2].str() : match[2].str());
        if (after_tp) heading = line == ".TP";
    }
    return entries;
}

std::string help_text()
{
    const RunResult result = run_host({"--help"});
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

std::string joined(const Options& options)
{
    std::string text;
    for (const std::string& option : options) text += " " + option;
    return text;
}

TEST(ManualPage, HasAnEntryForEveryOptionOfTheHelpWithItsShortForm)
{
    const Options help = entries_in(help_text(), false);
    const Options page = entries_in(page_text(), true);
    ASSERT_GE(help.size(), 20u) << "the --help listing was not read";
    Options missing, unknown;
    for (const std::string& entry : help)
        if (!page.count(entry)) missing.insert(entry);
    for (const std::string& entry : page)
        if (!help.count(entry)) unknown.insert(entry);
    EXPECT_TRUE(missing.empty()) << "in --help, not in the manual page:" << joined(missing);
    EXPECT_TRUE(unknown.empty()) << "in the manual page, not in --help:" << joined(unknown);
}

TEST(ManualPage, MentionsOnlyOptionsTheHostHas)
{
    const std::string help = help_text();
    const Options known = long_options_in(help);
    Options unknown;
    for (const std::string& option : long_options_in(page_text()))
        if (!known.count(option)) unknown.insert(option);
    EXPECT_TRUE(unknown.empty()) << "the manual page names options that --help does not:" << joined(unknown);
}

}  // namespace
