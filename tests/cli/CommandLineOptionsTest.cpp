// The option table against what it drives: the argument reading takes every
// option in both forms, and --help and the bash completion name exactly the
// table's options with their value names. (tests/docs holds the manual page
// to --help.)
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/BashCompletion.h"
#include "cli/CommandLine.h"
#include "cli/CommandLineOptions.h"
#include "cli/OutputLayout.h"

using quorvel::cli::Action;
using quorvel::cli::CommandLine;
using quorvel::cli::CommandLineOption;
using quorvel::cli::CommandLineOptions;
using quorvel::cli::OptionAction;

namespace {

CommandLine Parse(const std::vector<std::string>& args) {
    std::vector<const char*> pointers;
    for (const std::string& arg : args) pointers.push_back(arg.c_str());
    return quorvel::cli::ParseCommandLine(pointers);
}

std::string Describe(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) text += " '" + arg + "'";
    return text;
}

// Values that each option takes without a refusal.
std::vector<std::string> AcceptedValues(OptionAction action) {
    switch (action) {
        case OptionAction::FIELD_EDIT:
            return {"7"};
        case OptionAction::PROBE:
            return {"clip.mkv"};  // probed only when run
        case OptionAction::TARGET:
            return {"700"};
        case OptionAction::CONTAINER:
            return {"mkv"};
        case OptionAction::MARGIN:
            return {"2.5"};
        case OptionAction::FFMPEG:
        case OptionAction::ENCODE:  // probed and encoded only when run
            return {"in.mkv", "out.webm"};
        case OptionAction::AUDIO:
            return {"none"};
        case OptionAction::AUDIO_STREAMS:
            return {"first"};
        case OptionAction::HEIGHT:
            return {"360"};
        case OptionAction::FROM:
        case OptionAction::TO:
            return {"1:05"};
        case OptionAction::SUBTITLES:
            return {"none"};
        default:
            return {};
    }
}

// The whole outcome, to compare two readings.
std::string Summary(const CommandLine& line) {
    std::string text =
        std::to_string(static_cast<int>(line.action)) + (line.json ? " json" : "") + " [" + line.error + "]";
    for (const auto& edit : line.edits)
        text += " edit " + std::to_string(edit.id) + (edit.probe ? " probe " : " ") + edit.text;
    const auto& fit = line.fit;
    text += fit.requested ? " fit" : "";
    text += fit.targetBytes ? " target " + std::to_string(*fit.targetBytes) : "";
    text += fit.profile ? " in " + std::string(fit.profile->key) : "";
    text += " margin " + std::to_string(fit.marginPercent);
    text += fit.commands ? " ffmpeg " + fit.input + " " + fit.output : "";
    text += " audio " + std::to_string(static_cast<int>(fit.audio)) + " streams " +
            std::to_string(static_cast<int>(fit.audioStreams)) + " height " + std::to_string(fit.height);
    text += fit.encode ? " encode" : "";
    text += fit.part.fromSeconds ? " from " + std::to_string(*fit.part.fromSeconds) : "";
    text += fit.part.toSeconds ? " to " + std::to_string(*fit.part.toSeconds) : "";
    text += " subtitles " + std::to_string(static_cast<int>(fit.subtitles));
    text += fit.keepLocation ? " keep-location" : "";
    return text;
}

// The table says which options ask for the fit block, and the reading follows it.
TEST(CommandLineOptions, TheFitsOptionsAskForItAndNoOthers) {
    const std::set<OptionAction> asking = {
        OptionAction::PROBE,
        OptionAction::TARGET,
        OptionAction::CONTAINER,
        OptionAction::MARGIN,
        OptionAction::FFMPEG,
        OptionAction::AUDIO,
        OptionAction::HEIGHT,
        OptionAction::AUDIO_STREAMS,
        OptionAction::ENCODE,
        OptionAction::FROM,
        OptionAction::TO,
        OptionAction::SUBTITLES,
        OptionAction::KEEP_LOCATION,
    };
    for (const CommandLineOption& option : CommandLineOptions()) {
        SCOPED_TRACE(option.name);
        EXPECT_EQ(option.asksForFit, asking.contains(option.action));
        std::vector<std::string> args = {option.name};
        for (const std::string& value : AcceptedValues(option.action)) args.push_back(value);
        // --overwrite and --quiet go with --encode, which asks by itself.
        if (option.action == OptionAction::OVERWRITE || option.action == OptionAction::QUIET) continue;
        const CommandLine line = Parse(args);
        if (line.action != Action::RUN) continue;  // --help, --version
        EXPECT_EQ(line.fit.requested, option.asksForFit);
    }
}

TEST(CommandLineOptions, EachOptionTakesItsValuesAfterEqualsOrAsTheNextArguments) {
    for (const CommandLineOption& option : CommandLineOptions()) {
        SCOPED_TRACE(option.name);
        const std::vector<std::string> values = AcceptedValues(option.action);
        ASSERT_EQ(values.size(), option.valueNames.size());
        if (values.empty()) {
            for (const std::string& spelling : {option.name, option.shortName.value_or(option.name)}) {
                const CommandLine withEquals = Parse({spelling + "=x"});
                EXPECT_EQ(withEquals.action, Action::USAGE_ERROR);
                EXPECT_EQ(withEquals.error, "unknown option '" + spelling + "=x'");
            }
            continue;
        }
        // "--json" after the values shows that exactly the option's values were taken.
        std::vector<std::string> separate = {option.name};
        separate.insert(separate.end(), values.begin(), values.end());
        separate.push_back("--json");
        std::vector<std::string> joined = {option.name + "=" + values[0]};
        joined.insert(joined.end(), values.begin() + 1, values.end());
        joined.push_back("--json");
        const CommandLine separateLine = Parse(separate);
        EXPECT_EQ(separateLine.action, Action::RUN) << separateLine.error;
        EXPECT_TRUE(separateLine.json);
        EXPECT_EQ(Summary(Parse(joined)), Summary(separateLine));
        EXPECT_NE(Summary(separateLine), Summary(Parse({"--json"})));

        // Any value missing, from none to all but the last.
        const std::string needs =
            option.action == OptionAction::FFMPEG || option.action == OptionAction::ENCODE
                ? "an input and an output name"
                : "a text";
        for (std::size_t given = 0; given < values.size(); ++given) {
            std::vector<std::string> args = {option.name};
            args.insert(args.end(), values.begin(), values.begin() + static_cast<std::ptrdiff_t>(given));
            SCOPED_TRACE(Describe(args));
            const CommandLine missing = Parse(args);
            EXPECT_EQ(missing.action, Action::USAGE_ERROR);
            EXPECT_EQ(missing.error, "option '" + option.name + "' needs " + needs);
            if (given == 0) continue;
            std::vector<std::string> joinedArgs = {option.name + "=" + values[0]};
            joinedArgs.insert(joinedArgs.end(), values.begin() + 1,
                              values.begin() + static_cast<std::ptrdiff_t>(given));
            EXPECT_EQ(Parse(joinedArgs).error, missing.error);
        }
    }
}

// "-h --help" or "--ffmpeg INPUT OUTPUT": spellings, then value names.
std::string Entry(const CommandLineOption& option) {
    std::string entry = option.shortName ? *option.shortName + " " + option.name : option.name;
    for (const std::string& value : option.valueNames) entry += " " + value;
    return entry;
}

// The same from each option line of --help: what stands before its text.
std::multiset<std::string> HelpEntries(const std::string& help) {
    std::multiset<std::string> entries;
    std::size_t at = 0;
    while (at < help.size()) {
        const std::size_t end = help.find('\n', at);
        const std::string line = help.substr(at, end - at);
        at = end == std::string::npos ? help.size() : end + 1;
        if (!line.starts_with("  -")) continue;
        std::string entry = line.substr(2, line.find("  ", 2) - 2);
        for (std::size_t comma; (comma = entry.find(", ")) != std::string::npos;) entry.erase(comma, 1);
        entries.insert(entry);
    }
    return entries;
}

std::multiset<std::string> Words(const std::string& text, char separator) {
    std::multiset<std::string> words;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find(separator, at), text.size());
        words.insert(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

TEST(CommandLineOptions, TheHelpAndTheCompletionNameEveryOptionOfTheTable) {
    std::multiset<std::string> entries;
    std::multiset<std::string> spellings;
    std::multiset<std::string> valued;
    for (const CommandLineOption& option : CommandLineOptions()) {
        entries.insert(Entry(option));
        if (!option.valueNames.empty()) valued.insert(option.name);
        spellings.insert(option.name);
        if (option.shortName) spellings.insert(*option.shortName);
    }
    EXPECT_EQ(HelpEntries(quorvel::cli::HelpText()), entries);

    // The words offered where no option's value is due (the script's last
    // list), and the options whose value has a case of its own.
    const std::string script = quorvel::cli::BashCompletionScript();
    const std::size_t list = script.rfind("compgen -W '");
    ASSERT_NE(list, std::string::npos) << script;
    const std::size_t start = list + 12;
    EXPECT_EQ(Words(script.substr(start, script.find('\'', start) - start), ' '), spellings);
    const std::size_t cases = script.find("case $prev in\n");
    ASSERT_NE(cases, std::string::npos) << script;
    std::multiset<std::string> withCases;
    for (std::size_t at = cases + 14; script.compare(at, 8, "        ") == 0;) {
        const std::size_t end = script.find('\n', at);
        const std::string line = script.substr(at + 8, end - at - 8);
        at = end + 1;
        if (line.starts_with("=)")) continue;  // what follows "--disk=": nothing
        withCases.merge(Words(line.substr(0, line.find(')')), '|'));
    }
    EXPECT_EQ(withCases, valued);
}

}  // namespace
