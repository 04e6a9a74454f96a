// quorvel-cli end to end: the real binary as a child process, with its exact
// standard output, standard error and exit status.
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/JsonText.h"

#include "encode/ChildProcess.h"

#include "cli/CommandLine.h"

#include "tests/common/EditSequences.h"

using quorvel::encode::ChildOptions;
using quorvel::encode::ChildResult;

namespace {

// Same binary path as the probe tests, taken from QUORVEL_CLI_PATH.
const std::string kCli = QUORVEL_CLI_PATH;

using quorvel::encode::RunChild;

// Standard outputs that refuse every write.
enum class StandardOutput {
    DEV_FULL,     // every write fails with ENOSPC
    CLOSED_PIPE,  // a pipe whose reading end is closed: EPIPE, or SIGPIPE
};

// This overload shadows the imported RunChild. Calls with a StandardOutput reach it, and the body
// names the library version in full. The child's standard output is /dev/full, or the write end of
// a pipe whose read end is already closed.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     StandardOutput output) {
    int fds[2] = {-1, -1};
    if (output == StandardOutput::DEV_FULL) {
        fds[1] = open("/dev/full", O_WRONLY | O_CLOEXEC);
    } else if (pipe2(fds, O_CLOEXEC) == 0) {
        close(fds[0]);
    }
    // If open or pipe2 fails, fds[1] stays -1. The failure is recorded, and the child is still
    // started with that descriptor.
    EXPECT_GE(fds[1], 0);
    ChildOptions options;
    options.standardOutput = fds[1];
    const ChildResult result = quorvel::encode::RunChild(program, args, options);
    // The child has finished by now, so the parent's copy of the write end is closed here to keep
    // descriptors from piling up across rows.
    close(fds[1]);
    return result;
}

// Builds the trace text with each argument in single quotes. Quotes inside an argument are not
// escaped, and empty arguments show as ''.
std::string Describe(const std::vector<std::string>& args) {
    std::string text = "quorvel-cli";
    for (const std::string& arg : args) text += " '" + arg + "'";
    return text;
}

// The left-hand values come already padded to 13 bytes by the caller, for example "150000" plus
// seven spaces. The right-hand values are passed as they are, and the bytes text follows the disk
// value on the last row.
std::string Table(const char* frames, const char* fps, const char* minutes, const char* seconds,
                  const char* audioKByte, const char* audioKBit, const char* video, const char* gain,
                  const char* disk, const char* bytes) {
    // The dialog's rows; the widths are the contract, spelt out here on purpose.
    return std::string("Number of frames:   ") + frames + "Frames / sec:  " + fps + "\n" +
           "Clip length (min):  " + minutes + "and (sec):     " + seconds + "\n" +
           "Audio (kBYTE):      " + audioKByte + "Audio (kBIT):  " + audioKBit + "\n" +
           "Video (kBIT):       " + video + "Gain (%):      " + gain + "\n" + "Diskspace (MB):     " + disk +
           bytes + "\n";
}

// The default answer: 150000 frames at 25 fps are 6000 s, or 100 min 0 s, and 791040000 bytes /
// 1048576 gives 754.39 MB.
const std::string kOpeningTable =
    "Number of frames:   150000       Frames / sec:  25\n"
    "Clip length (min):  100          and (sec):     0\n"
    "Audio (kBYTE):      15           Audio (kBIT):  120\n"
    "Video (kBIT):       910          Gain (%):      0\n"
    "Diskspace (MB):     754.39       791040000 Bytes\n";

// With --disk 650 the size is 650 x 1048576 = 681574400 bytes, and video falls from 910 to 767
// kbit to fit it.
const std::string kDisk650Json =
    "{\"frames\":\"150000\",\"fps\":\"25\",\"minutes\":\"100\",\"seconds\":\"0\",\"audio_kbyte\":\"15\","
    "\"audio_kbit\":\"120\",\"video\":\"767\",\"gain\":\"0\",\"disk\":\"650\",\"bytes\":\"681574400 "
    "Bytes\"}\n";

// Every usage error is this two-line text on standard error. The rows pair it with exit status 2.
std::string UsageError(const std::string& firstLine) {
    return "quorvel-cli: " + firstLine + "\nTry 'quorvel-cli --help'.\n";
}

struct ArgumentRow {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int exitCode;
};

// The --fps=29,97 row gives 86 min 12 s, which is 5172 s, about 150000 / 29; the text is still
// echoed as 29,97. Field texts that are not numbers, like --json, give 0 min and 0.00 MB.
TEST(QuorvelCli, AnswersEachArgumentList) {
    const ArgumentRow rows[] = {
        // Runs.
        {{}, kOpeningTable, "", 0},
        {{"--json", "--disk", "650"}, kDisk650Json, "", 0},
        {{"--disk=650", "--json"}, kDisk650Json, "", 0},
        {{"--json", "--disk", "700", "--json", "--disk", "650"}, kDisk650Json, "", 0},
        {{"--audio-kbit", "-7"},
         Table("150000       ", "25", "100          ", "0", "0            ", "-7", "910          ", "0",
               "661.38       ", "693504000 Bytes"),
         "",
         0},
        {{"--gain", "30", "--disk", "700"},
         Table("150000       ", "25", "100          ", "0", "15           ", "120", "1193         ", "30",
               "700          ", "734003200 Bytes"),
         "",
         0},
        {{"--fps=29,97"},
         Table("150000       ", "29,97", "86           ", "12", "15           ", "120", "910          ", "0",
               "650.29       ", "681876480 Bytes"),
         "",
         0},
        // The argument after a field option is its text, whatever it looks like.
        {{"--frames", "--json"},
         Table("--json       ", "25", "0            ", "0", "15           ", "120", "910          ", "0",
               "0.00         ", "0 Bytes"),
         "",
         0},
        {{"--frames", "--help"},
         Table("--help       ", "25", "0            ", "0", "15           ", "120", "910          ", "0",
               "0.00         ", "0 Bytes"),
         "",
         0},
        {{"--frames="},
         Table("             ", "25", "0            ", "0", "15           ", "120", "910          ", "0",
               "0.00         ", "0 Bytes"),
         "",
         0},
        {{"--frames", ""},
         Table("             ", "25", "0            ", "0", "15           ", "120", "910          ", "0",
               "0.00         ", "0 Bytes"),
         "",
         0},
        {{"--json", "--frames=--version"},
         "{\"frames\":\"--version\",\"fps\":\"25\",\"minutes\":\"0\",\"seconds\":\"0\",\"audio_kbyte\":"
         "\"15\","
         "\"audio_kbit\":\"120\",\"video\":\"910\",\"gain\":\"0\",\"disk\":\"0.00\",\"bytes\":\"0 Bytes\"}\n",
         "",
         0},
        // Values are written as they stand: a line feed stays, padding counts bytes,
        // and a value of 12 bytes or more is followed by just two spaces.
        {{"--audio-kbit", "120\n"},
         Table("150000       ", "25", "100          ", "0", "15           ", "120\n", "910          ", "0",
               "754.39       ", "791040000 Bytes"),
         "",
         0},
        {{"--video", "00000000910"},
         Table("150000       ", "25", "100          ", "0", "15           ", "120", "00000000910  ", "0",
               "754.39       ", "791040000 Bytes"),
         "",
         0},
        {{"--video", "000000000910"},
         Table("150000       ", "25", "100          ", "0", "15           ", "120", "000000000910  ", "0",
               "754.39       ", "791040000 Bytes"),
         "",
         0},
        {{"--video", "\xC3\xA9\xC3\xA9"},
         Table("150000       ", "25", "100          ", "0", "15           ", "120",
               "\xC3\xA9\xC3\xA9         ", "0", "87.89        ", "92160000 Bytes"),
         "",
         0},
        {{"--json", "--gain", "\xFF\"\\\t\x01 30"},
         "{\"frames\":\"150000\",\"fps\":\"25\",\"minutes\":\"100\",\"seconds\":\"0\",\"audio_kbyte\":\"15\","
         "\"audio_kbit\":\"120\",\"video\":\"910\",\"gain\":\"\\u00ff\\\"\\\\\\t\\u0001 "
         "30\",\"disk\":\"754.39\","
         "\"bytes\":\"791040000 Bytes\"}\n",
         "",
         0},
        {{"--version"}, "quorvel-cli 1.0.0.1\n", "", 0},
        {{"--version", "--help"}, "quorvel-cli 1.0.0.1\n", "", 0},
        // Usage errors: the first mistake from the left decides.
        {{"-x"}, "", UsageError("unknown option '-x'"), 2},
        {{"-5"}, "", UsageError("unknown option '-5'"), 2},
        {{"--help=x"}, "", UsageError("unknown option '--help=x'"), 2},
        {{"--json=x"}, "", UsageError("unknown option '--json=x'"), 2},
        {{"--bogus=1"}, "", UsageError("unknown option '--bogus=1'"), 2},
        {{"--fram", "1"}, "", UsageError("unknown option '--fram'"), 2},
        {{"--bytes", "1"}, "", UsageError("unknown option '--bytes'"), 2},
        {{"--audio_kbit", "1"}, "", UsageError("unknown option '--audio_kbit'"), 2},
        {{"--bogus", "--help"}, "", UsageError("unknown option '--bogus'"), 2},
        {{"--disk"}, "", UsageError("option '--disk' needs a text"), 2},
        {{"--disk", "650", "--audio-kbit"}, "", UsageError("option '--audio-kbit' needs a text"), 2},
        {{"stray"}, "", UsageError("unexpected argument 'stray'"), 2},
        {{"-"}, "", UsageError("unexpected argument '-'"), 2},
        {{"--"}, "", UsageError("unexpected argument '--'"), 2},
        {{""}, "", UsageError("unexpected argument ''"), 2},
        {{"--json", "stray", "-x"}, "", UsageError("unexpected argument 'stray'"), 2},
    };
    // The ASSERT stops the test if the child was killed by a signal, since an exit code would mean
    // nothing then.
    for (const ArgumentRow& row : rows) {
        SCOPED_TRACE(Describe(row.args));
        const ChildResult result = RunChild(kCli, row.args);
        EXPECT_EQ(result.out, row.out);
        EXPECT_EQ(result.err, row.err);
        ASSERT_TRUE(result.exited) << "signal " << result.signal;
        EXPECT_EQ(result.exitCode, row.exitCode);
    }
}

// Help must go to standard output with status 0 whenever --help or -h comes before any mistake,
// even with bad arguments after it.
TEST(QuorvelCli, HelpListsEveryOptionAndWinsWhenFirst) {
    const std::vector<std::string> argumentLists[] = {
        {"--help"},
        {"-h"},
        {"--help", "--bogus"},
        {"--disk", "650", "-h", "stray"},
        {"--json", "--help", "--disk"},
    };
    std::vector<std::string> options = {"--json", "--help", "-h", "--version"};
    // Only edit fields have options. The derived bytes field has none, which is why --bytes is
    // rejected in the rows above.
    for (const quorvel::FieldInfo& field : quorvel::kFields)
        if (quorvel::IsEditField(field.id)) options.push_back(quorvel::cli::FieldOptionName(field.id));
    for (const std::vector<std::string>& args : argumentLists) {
        SCOPED_TRACE(Describe(args));
        const ChildResult result = RunChild(kCli, args);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(result.out.starts_with("Usage: quorvel-cli ")) << result.out;
        EXPECT_TRUE(result.out.ends_with("\n"));
        // An option counts as listed only when it stands as a whole word, followed by a space or a
        // comma, so --json cannot match inside a longer name.
        for (const std::string& option : options)
            EXPECT_TRUE(result.out.find(" " + option + " ") != std::string::npos ||
                        result.out.find(" " + option + ",") != std::string::npos)
                << option;
    }
}

// Status 1, not death by SIGPIPE, is required on the closed pipe too. The cli must see EPIPE and
// report strerror's text.
TEST(QuorvelCli, ReportsAFailedWriteWithStatus1) {
    const struct {
        StandardOutput output;
        const char* reason;
    } outputs[] = {
        {StandardOutput::DEV_FULL, "No space left on device"},
        {StandardOutput::CLOSED_PIPE, "Broken pipe"},
    };
    // One argument list for each kind of standard output: the table, JSON, help and version.
    const std::vector<std::string> argumentLists[] = {{}, {"--json"}, {"--help"}, {"--version"}};
    for (const auto& output : outputs) {
        for (const std::vector<std::string>& args : argumentLists) {
            SCOPED_TRACE(Describe(args) + " writing into " + output.reason);
            const ChildResult result = RunChild(kCli, args, output.output);
            ASSERT_TRUE(result.exited) << "killed by signal " << result.signal;
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.err,
                      std::string("quorvel-cli: cannot write the output: ") + output.reason + "\n");
        }
    }
}

// The shared edit table through the command line: each row's edits up to a
// checkpoint as field options, in order, give that checkpoint's ten texts.
TEST(QuorvelCli, ReplaysTheSharedEditSequences) {
    // An empty table would let this test pass without checking anything, hence the ASSERT.
    const quorvel::test_support::EditSequenceTable table = quorvel::test_support::LoadEditSequences();
    ASSERT_FALSE(table.rows.empty());
    for (const quorvel::test_support::EditSequence& row : table.rows) {
        std::vector<std::string> args = {"--json"};
        // The arguments build up across steps, so each checkpoint runs the cli with every edit of
        // the row so far, in order.
        for (std::size_t step = 0; step < row.edits.size(); ++step) {
            const quorvel::test_support::Edit& edit = row.edits[step];
            args.push_back(quorvel::cli::FieldOptionName(edit.id));
            args.push_back(edit.text);
            // Steps with no expected texts only add their option and text.
            if (!edit.expected) continue;
            SCOPED_TRACE(row.name + " after set " + std::to_string(step + 1));
            std::string expected = "{";
            // The expected line is built in kFields order from the library's AppendJsonString with
            // UTF8_CHECKED escaping. That escaping is what the JsonString tests pin down byte for
            // byte.
            for (std::size_t i = 0; i < quorvel::kFields.size(); ++i) {
                if (i > 0) expected += ',';
                expected += "\"" + std::string(quorvel::kFields[i].key) + "\":";
                quorvel::AppendJsonString(expected, (*edit.expected)[i], quorvel::JsonEscaping::UTF8_CHECKED);
            }
            expected += "}\n";
            const ChildResult result = RunChild(kCli, args);
            EXPECT_EQ(result.out, expected);
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.exitCode, 0);
        }
    }
}

}  // namespace
