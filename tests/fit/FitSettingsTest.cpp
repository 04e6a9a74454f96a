// The fit's settings as every host reads them: what each text gives, what is
// refused and why, in each host's own words around the same reasons.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/ContainerProfile.h"
#include "fit/FitPlan.h"
#include "fit/FitSettings.h"

using namespace quorvel::fit;

namespace {

TEST(ReadFitSettings, TakesEachTextGivenAndDefaultsTheOthers) {
    const struct {
        const char* name;
        FitSettingsTexts texts;
        std::optional<double> targetBytes;
        const char* profile;  // nullptr: none given
        double marginPercent;
    } rows[] = {
        {"nothing given", {}, std::nullopt, nullptr, kDefaultMarginPercent},
        {"a bare target is the dialog's MB", {"700", std::nullopt, std::nullopt}, 734003200.0, nullptr, 1.0},
        {"a decimal unit", {"10MB", std::nullopt, std::nullopt}, 10000000.0, nullptr, 1.0},
        {"white space before the unit", {"1560 B", std::nullopt, std::nullopt}, 1560.0, nullptr, 1.0},
        {"a container", {std::nullopt, "mkv", std::nullopt}, std::nullopt, "mkv", 1.0},
        {"a margin", {std::nullopt, std::nullopt, "3"}, std::nullopt, nullptr, 3.0},
        {"the margin's bounds", {std::nullopt, std::nullopt, "50"}, std::nullopt, nullptr, 50.0},
        {"a margin of 0", {std::nullopt, std::nullopt, "0"}, std::nullopt, nullptr, 0.0},
        {"white space after the margin", {std::nullopt, std::nullopt, "2.5 \t"}, std::nullopt, nullptr, 2.5},
        {"all three", {"1 GiB", "webm", "0.5"}, 1073741824.0, "webm", 0.5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FitSettingsReading reading = ReadFitSettings(row.texts);
        ASSERT_TRUE(reading.settings);
        EXPECT_TRUE(reading.refusals.empty());
        EXPECT_EQ(reading.settings->targetBytes, row.targetBytes);
        if (row.profile)
            EXPECT_EQ(reading.settings->profile, FindContainerProfile(row.profile));
        else
            EXPECT_EQ(reading.settings->profile, nullptr);
        EXPECT_EQ(reading.settings->marginPercent, row.marginPercent);
    }
}

TEST(ReadFitSettings, MinusZeroIsAMarginOfPlusZero) {
    const FitSettingsReading reading = ReadFitSettings({std::nullopt, std::nullopt, "-0"});
    ASSERT_TRUE(reading.settings);
    EXPECT_FALSE(std::signbit(reading.settings->marginPercent));
}

// Each refusal as quorvel-cli words it (its option and single quotes) and as
// the page does (the control's label and double quotes).
TEST(ReadFitSettings, RefusesEachSettingWithItsReasonInEachHostsWords) {
    // The profiles' list itself is pinned with ContainerProfileNames.
    const std::string profileNames = ContainerProfileNames();
    const std::string targetReason =
        " is not a size above 0: give a number and a unit, B, kB, MB, GB (1000, 1000^2, 1000^3 bytes) or "
        "KiB, MiB, GiB (1024, 1024^2, 1024^3 bytes), case ignored; an upload limit's or a disc's name; "
        "or a bare number, MB as the calculator counts them (1048576 bytes)";
    const std::string tooLargeUnit =
        " is in a unit larger than those taken: give it in GB or GiB (1 TB is 1000 GB)";
    const std::string ambiguousComma =
        " has a comma that may be a decimal mark or a thousands separator: write \"1.500 MB\" or "
        "\"1500 MB\", whichever is meant";
    const struct {
        const char* name;
        FitSettingsTexts texts;
        std::vector<std::string> cli;
        std::vector<std::string> page;
    } rows[] = {
        {"no number",
         {"x", std::nullopt, std::nullopt},
         {"--target: 'x'" + targetReason},
         {"Target: \"x\"" + targetReason}},
        {"an empty target",
         {"", std::nullopt, std::nullopt},
         {"--target: ''" + targetReason},
         {"Target: \"\"" + targetReason}},
        {"a target of 0",
         {"0", std::nullopt, std::nullopt},
         {"--target: '0'" + targetReason},
         {"Target: \"0\"" + targetReason}},
        {"an unknown unit",
         {"5 XB", std::nullopt, std::nullopt},
         {"--target: '5 XB'" + targetReason},
         {"Target: \"5 XB\"" + targetReason}},
        {"a unit too large",
         {"5 TB", std::nullopt, std::nullopt},
         {"--target: '5 TB'" + tooLargeUnit},
         {"Target: \"5 TB\"" + tooLargeUnit}},
        {"a comma either a decimal mark or a thousands separator",
         {"1,500 MB", std::nullopt, std::nullopt},
         {"--target: '1,500 MB'" + ambiguousComma},
         {"Target: \"1,500 MB\"" + ambiguousComma}},
        {"an unknown profile",
         {std::nullopt, "xyz", std::nullopt},
         {"--container: unknown profile 'xyz'; one of " + profileNames},
         {"Container: unknown profile \"xyz\"; one of " + profileNames}},
        {"an empty profile",
         {std::nullopt, "", std::nullopt},
         {"--container: unknown profile ''; one of " + profileNames},
         {"Container: unknown profile \"\"; one of " + profileNames}},
        {"a margin above 50",
         {std::nullopt, std::nullopt, "51"},
         {"--margin: '51' is not a percentage from 0 to 50"},
         {"Margin: \"51\" is not a percentage from 0 to 50"}},
        {"a margin below 0",
         {std::nullopt, std::nullopt, "-1"},
         {"--margin: '-1' is not a percentage from 0 to 50"},
         {"Margin: \"-1\" is not a percentage from 0 to 50"}},
        {"a margin with a sign after it",
         {std::nullopt, std::nullopt, "5 %"},
         {"--margin: '5 %' is not a percentage from 0 to 50"},
         {"Margin: \"5 %\" is not a percentage from 0 to 50"}},
        {"an empty margin",
         {std::nullopt, std::nullopt, ""},
         {"--margin: '' is not a percentage from 0 to 50"},
         {"Margin: \"\" is not a percentage from 0 to 50"}},
        {"all three, in the order target, container, margin",
         {"?", "mp5", "NaN"},
         {"--target: '?'" + targetReason, "--container: unknown profile 'mp5'; one of " + profileNames,
          "--margin: 'NaN' is not a percentage from 0 to 50"},
         {"Target: \"?\"" + targetReason, "Container: unknown profile \"mp5\"; one of " + profileNames,
          "Margin: \"NaN\" is not a percentage from 0 to 50"}},
        {"one refused among good ones",
         {"700", "mkv", "60"},
         {"--margin: '60' is not a percentage from 0 to 50"},
         {"Margin: \"60\" is not a percentage from 0 to 50"}},
    };
    const auto cliLabel = [](FitSettingReason reason) {
        return reason == FitSettingReason::TARGET_NOT_A_SIZE ? "--target"
               : reason == FitSettingReason::UNKNOWN_PROFILE ? "--container"
                                                             : "--margin";
    };
    const auto pageLabel = [](FitSettingReason reason) {
        return reason == FitSettingReason::TARGET_NOT_A_SIZE ? "Target"
               : reason == FitSettingReason::UNKNOWN_PROFILE ? "Container"
                                                             : "Margin";
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FitSettingsReading reading = ReadFitSettings(row.texts);
        EXPECT_FALSE(reading.settings);
        std::vector<std::string> cli, page;
        for (const FitSettingRefusal& refusal : reading.refusals) {
            cli.push_back(RefusalMessage(refusal, cliLabel(refusal.reason), "'"));
            page.push_back(RefusalMessage(refusal, pageLabel(refusal.reason), "\""));
        }
        EXPECT_EQ(cli, row.cli);
        EXPECT_EQ(page, row.page);
    }
}

// The refusal keeps the text as given, so that a host can name it after the
// caller's buffer is gone.
TEST(ReadFitSettings, ARefusalOwnsItsText) {
    std::string text = "abc";
    const FitSettingsReading reading = ReadFitSettings({text, std::nullopt, std::nullopt});
    text = "xyz";
    ASSERT_EQ(reading.refusals.size(), 1u);
    EXPECT_EQ(reading.refusals[0].text, "abc");
}

}  // namespace
