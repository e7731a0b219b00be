// The built programs' command lines, without any display: help, version and
// usage faults end before a window is asked for.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/support/program_run.h"

namespace {

using test_support::RunProgram;

// Starts the built programs as child processes and judges them by exit status, by what they put on
// standard output and standard error, and by the files they leave. One list of programs drives the
// checks of help, version and a missing display, while wrong arguments sit in a table of their
// own. The batch tests run in folders under the temporary directory and read the written files
// back. Those that send a signal first poll standard error until the search reports progress, then
// signal, wait for the end and compare the last message with the file on disk.
struct Program {
  const char* name;
  const char* path;
  std::vector<std::string> options;  // each shown by --help
};

// A program added here is taken up by the help, version and display tests at once. An option is
// written with its argument name just as the help prints it, and must begin with two dashes, which
// the help test cuts off and puts back.
std::vector<Program> Programs() {
  return {
      {"tarnquist", TARNQUIST_PATH,
       {"--batch", "--settings FILE", "--out DIR", "--merge OUT_DIR", "--seed N", "--threads N",
        "--plot DATAFILE"}},
      {"morvane", MORVANE_PATH,
       {"--batch", "--settings FILE", "--out DIR", "--yes", "--seed N", "--threads N"}},
      {"pondwright", PONDWRIGHT_PATH, {"--best ORDERS", "--csv", "--picture FILE.png"}},
      {"brimhold", BRIMHOLD_PATH,
       {"--batch", "--order N", "--kind KIND", "--minutes M", "--seed S", "--threads T",
        "--start FILE"}},
  };
}

TEST(ProgramCommandLine, HelpVersionAndUsageFaults) {
  for (const Program& program : Programs()) {
    SCOPED_TRACE(program.name);
    ASSERT_TRUE(std::filesystem::exists(program.path));
    const std::string name = program.name;

    const auto help = RunProgram({program.path, "--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix; the
    // same idiom is used throughout these tests.
    EXPECT_EQ(help.out.rfind("Usage: " + name + " [OPTION]...\n", 0), 0u) << help.out;
    // The two spaces before and the one after pin the whole entry: "--batch" is looked for as "
    // --batch ", so a longer option that merely begins with it does not count.
    for (const std::string& option : program.options)
      EXPECT_NE(help.out.find("  --" + option.substr(2) + " "), std::string::npos) << option;
    EXPECT_EQ(help.err, "");

    const auto version = RunProgram({program.path, "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind(name + " ", 0), 0u) << version.out;
    // The first line end is also the last character, so the version is exactly one line. Empty
    // output would pass here, as both sides would be npos, but the prefix check before it rules
    // that out.
    EXPECT_EQ(version.out.find('\n'), version.out.size() - 1) << version.out;

    const auto unknown = RunProgram({program.path, "--no-such-option"});
    // A usage fault gives status 2 and leaves standard output empty; the message and the usage go
    // to standard error, the message first.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err.rfind(name + ": unrecognized option '--no-such-option'\nUsage: ", 0), 0u)
        << unknown.err;
  }
}

TEST(ProgramCommandLine, BadNumbersAreUsageFaults) {
  // Each message is only the start of the expected error text, so what follows it may change
  // freely. "--threads=many" also covers an argument joined with "=". Order 6 is refused for
  // associative squares because it leaves 2 when divided by 4, and no associative magic square
  // exists for such orders.
  const struct {
    const char* path;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {TARNQUIST_PATH, {"--threads", "0"}, "tarnquist: option '--threads' expects a whole number"},
      {TARNQUIST_PATH, {"--seed", "-5"}, "tarnquist: option '--seed' expects a whole number"},
      {MORVANE_PATH, {"--threads=many"}, "morvane: option '--threads' expects a whole number"},
      {MORVANE_PATH, {"--yes"}, "morvane: option '--yes' needs --batch"},
      {TARNQUIST_PATH, {"--out", "x"}, "tarnquist: option '--out' needs --batch"},
      {TARNQUIST_PATH, {"a data.csv"}, "tarnquist: files to merge are given with --merge OUT_DIR"},
      {TARNQUIST_PATH, {"--merge", "out"}, "tarnquist: --merge needs the files to merge"},
      {BRIMHOLD_PATH, {"--batch", "--order", "8"}, "brimhold: --batch needs --order, --kind and --minutes"},
      // The window checks them too, before it asks for a display.
      {BRIMHOLD_PATH, {"--seed", "x"}, "brimhold: option '--seed' expects a whole number"},
      {BRIMHOLD_PATH, {"--threads", "0"}, "brimhold: option '--threads' expects a whole number"},
      {BRIMHOLD_PATH, {"--evaluations", "9"}, "brimhold: option '--evaluations' needs --batch"},
      {BRIMHOLD_PATH, {"--batch", "--order", "31", "--kind", "magic", "--minutes", "1"},
       "brimhold: option '--order' expects a whole number"},
      {BRIMHOLD_PATH, {"--batch", "--order", "8", "--kind", "pan", "--minutes", "1"},
       "brimhold: --kind is magic, semi or associative, not pan"},
      {BRIMHOLD_PATH, {"--batch", "--order", "6", "--kind", "associative", "--minutes", "1"},
       "brimhold: there are no associative squares of order 6"},
      {BRIMHOLD_PATH, {"--batch", "--order", "8", "--kind", "semi", "--minutes", "-1"},
       "brimhold: --minutes needs a number of minutes from 0 to 1000000"},
  };
  for (const auto& c : cases) {
    // The program's path goes first, since RunProgram takes the program and its arguments as one
    // list.
    std::vector<std::string> args = {c.path};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto outcome = RunProgram(args);
    EXPECT_EQ(outcome.status, 2) << c.message;
    EXPECT_EQ(outcome.err.rfind(c.message, 0), 0u) << outcome.err;
  }
}

TEST(ProgramCommandLine, WithoutADisplayTheWindowProgramsSaySo) {
  for (const Program& program : Programs()) {
    const auto outcome = RunProgram({program.path});
    // Status 1, not the 2 of a usage fault: the command line was right, but no window could be
    // opened.
    EXPECT_EQ(outcome.status, 1) << program.name;
    EXPECT_EQ(outcome.err.rfind("No display found: ", 0), 0u) << outcome.err;
    // The programs that run without a window say how.
    const bool batch = std::string(program.name) != "pondwright";
    // Comparing two truth values checks both directions: pondwright must not mention --batch, and
    // the other programs must.
    EXPECT_EQ(outcome.err.find("--batch") != std::string::npos, batch) << outcome.err;
  }
}

// A short batch search of order 4 finds the best order-4 retention, 15, and
// leaves it in its squares file; the progress went to standard error.
TEST(ProgramCommandLine, BrimholdBatchWritesItsSquaresFile) {
  // The process id keeps test runs going on at the same time out of each other's folders, which
  // matters because the files are counted below.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("brimhold-batch-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // 0.05 minutes is 3 seconds of search. Without --out the file lands in the working directory,
  // which is the folder given as the second argument.
  const auto outcome = RunProgram({BRIMHOLD_PATH, "--batch", "--order", "4", "--kind", "magic",
                                   "--minutes", "0.05", "--threads", "2", "--seed", "5"},
                                  folder.string());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.err.find("brimhold: best 15 written to Brimhold 4 magic "), std::string::npos)
      << outcome.err;
  std::vector<std::filesystem::path> files;
  // Only .csv files are counted, as a picture of the square may stand beside the squares file.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".csv") files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].filename().string().ends_with(" squares.csv"));
  std::filesystem::remove_all(folder);
}

// Brimhold's batch runs keep Tarnquist's and Morvane's conventions: header and
// result on standard output (with the seed), the file in --out, no file
// without a square, and a JSON summary with --json.
TEST(ProgramCommandLine, BrimholdBatchKeepsTheBatchConventions) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("brimhold-conventions-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // "results" is relative to the working directory and is not made here, so the program has to
  // create it; otherwise the directory iterator below would throw.
  const auto found = RunProgram({BRIMHOLD_PATH, "--batch", "--order", "4", "--kind", "magic", "--minutes",
                                 "0.05", "--threads", "2", "--seed", "5", "--out", "results"},
                                folder.string());
  ASSERT_EQ(found.status, 0) << found.err;
  // The header must be the first thing on standard output, so progress or messages mixed in ahead
  // of it would fail here.
  EXPECT_EQ(found.out.rfind(" Order 4, magic squares of the numbers 1 to 16\n Search time in minutes: 0.05, threads: 2\n", 0), 0u)
      << found.out;
  EXPECT_NE(found.out.find("\n Best Water Retention = 15\n Output-File: Brimhold 4 magic "), std::string::npos)
      << found.out;
  // The seed closes the output, so a run can be repeated from its log; the same seed is looked for
  // at the end of the squares file below.
  EXPECT_TRUE(found.out.ends_with("   ** Done **\n Seed: 5\n")) << found.out;
  size_t inResults = 0;
  // The square's picture stands beside its file.
  bool picture = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "results")) {
    if (entry.path().extension() == ".png") {
      picture = entry.path().filename().string().ends_with(" squares.png");
      continue;
    }
    // Whatever is not a .png counts as a result, so a leftover temporary file would fail both the
    // seed check and the count of one.
    ++inResults;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(text.ends_with("\r\nSeed,5\r\n")) << text;
  }
  EXPECT_EQ(inResults, 1u);
  EXPECT_TRUE(picture);
  EXPECT_NE(found.out.find("\n Picture: Brimhold 4 magic "), std::string::npos) << found.out;

  // No time, no square: nothing to write, and it says so.
  const auto none = RunProgram({BRIMHOLD_PATH, "--batch", "--order", "9", "--kind", "magic", "--minutes", "0",
                                "--seed", "5", "--out", "empty", "--json"},
                               folder.string());
  // A search that finds nothing is still a run that went well: status 0, with the reason on
  // standard error.
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_NE(none.err.find("no magic square was found in the time given; no file was written"), std::string::npos)
      << none.err;
  // The output folder may be missing or empty, but must hold nothing. The existence test has to
  // come first, because is_empty throws on a path that does not exist.
  EXPECT_FALSE(std::filesystem::exists(folder / "empty") && !std::filesystem::is_empty(folder / "empty"));
  // With --json the summary opens standard output, so the plain header must not be printed before
  // it.
  EXPECT_EQ(none.out.rfind("{\"program\":\"brimhold\",\"mode\":\"batch\",\"order\":9,\"kind\":\"magic\"", 0), 0u)
      << none.out;
  // A retention of -1 stands for no square, since 0 is a possible retention. The seed is written
  // as a string, not as a number.
  EXPECT_NE(none.out.find("\"seed\":\"5\",\"retention\":-1,"), std::string::npos) << none.out;
  EXPECT_NE(none.out.find("\"files\":[],\"status\":0}"), std::string::npos) << none.out;
  std::filesystem::remove_all(folder);
}

// --evaluations with one thread and a seed: the same squares file every time.
TEST(ProgramCommandLine, BrimholdRepeatsASearchOfGivenEvaluations) {
  // Neither this folder nor the two inside it are made here, so --out must create both levels.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("brimhold-repeat-" + std::to_string(getpid()));
  std::vector<std::string> texts;
  for (const char* out : {"first", "second"}) {
    // The work is limited by a count of evaluations and not by minutes: a clock would stop the two
    // runs at different points. One thread keeps the timing between threads from changing the
    // result.
    const auto run = RunProgram({BRIMHOLD_PATH, "--batch", "--order", "7", "--kind", "magic", "--evaluations",
                                 "600000", "--threads", "1", "--seed", "8", "--out", (folder / out).string()});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const auto& entry : std::filesystem::directory_iterator(folder / out)) {
      if (entry.path().extension() != ".csv") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      texts.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
  }
  // One file from each run. The assertion also guards the two indexes below, which would reach
  // past the end if a run had left no file.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("\r\nmax\r\n"), std::string::npos) << texts[0];
  // Only the contents are compared; the file names carry a time stamp and may differ.
  EXPECT_EQ(texts[0], texts[1]);
  std::filesystem::remove_all(folder);
}

// A stop signal during a long batch search writes the best square so far,
// whole, before the program ends with the signal's status.
TEST(ProgramCommandLine, BrimholdStopSignalsKeepTheBestSquare) {
  // The statuses follow the shell's rule of 128 plus the signal's number: SIGTERM is 15 and gives
  // 143, SIGINT is 2 and gives 130.
  const struct {
    int signal;
    int status;
  } cases[] = {{SIGTERM, 143}, {SIGINT, 130}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    // Both rounds use the same folder name, so the removal at the end of the loop is needed: a
    // file left from the first round would make the count in the second one 2.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("brimhold-signal-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    test_support::ProgramRun run;
    // Ten minutes is far beyond what the test waits, so the search can end in time only through
    // the signal.
    run.Start({BRIMHOLD_PATH, "--batch", "--order", "6", "--kind", "magic", "--minutes", "10",
               "--threads", "2", "--seed", "3"},
              folder.string());
    // Once a square was found there is a best one to keep.
    for (int i = 0; i < 6000 && run.ErrorSoFar().find("1 improvements") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop above gives up after 6000 pauses of 5 ms, about 30 seconds. The signal is sent even
    // then, and the checks below tell whether a square was kept.
    run.Signal(c.signal);
    const auto outcome = run.Wait(std::chrono::seconds(30));
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    const size_t written = outcome.err.find("brimhold: best ");
    ASSERT_NE(written, std::string::npos) << outcome.err;
    // "brimhold: best " is 15 characters long, so the number starts at written + 15 and runs to
    // the next space. With "brimhold: best 15 written" at position 0, the space is at 17 and 17 -
    // 0 - 15 = 2 characters are taken: "15".
    const std::string retention = outcome.err.substr(written + 15, outcome.err.find(' ', written + 15) - written - 15);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".csv") files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    std::ifstream in(files[0], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The retention told is the one in the file, and the depths grid is complete.
    EXPECT_NE(text.find("\r\nmax\r\n" + retention + "\r\n"), std::string::npos) << text;
    // The sum is 26 line ends for order 6, and a file cut short by the stop would have fewer.
    // Another order changes the number of rows and so this sum.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8 + 2 + 7 + 1 + 7 + 1) << text;
    EXPECT_TRUE(text.ends_with("\r\nSeed,3\r\n")) << text;
    std::filesystem::remove_all(folder);
  }
}

// ---- a cluster user's batch runs ------------------------------------------------

// The squares files of a folder, in order (the pictures beside them left out).
std::vector<std::filesystem::path> FilesOf(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  // The iterator throws on a folder that does not exist and does not enter subfolders. It gives
  // the entries in no fixed order, hence the sort below.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".csv") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// A folder that lives as long as the object, so it is removed even when a failed ASSERT leaves the
// test early. The constructor clears leftovers before creating it. The name comes from the process
// id and the running test, so it can be made only inside a test, and two at once in the same test
// would share one folder.
struct BatchFolder {
  BatchFolder()
      : path(std::filesystem::temp_directory_path() /
             ("batch-" + std::to_string(getpid()) + "-" +
              testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~BatchFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

// SIGHUP (an SSH session that dropped) stops the search like SIGTERM: the best
// square so far is written and the stop tells where.
TEST(ProgramCommandLine, BrimholdTakesAHangupAsAStopAndSaysWhatItKept) {
  BatchFolder folder;
  // Declared after the folder and so destroyed before it, also when an ASSERT returns early.
  test_support::ProgramRun run;
  run.Start({BRIMHOLD_PATH, "--batch", "--order", "6", "--kind", "magic", "--minutes", "10",
             "--threads", "2", "--seed", "3"},
            folder.path.string());
  for (int i = 0; i < 6000 && run.ErrorSoFar().find("1 improvements") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  run.Signal(SIGHUP);
  const auto outcome = run.Wait(std::chrono::seconds(30));
  // 128 plus 1, the number of SIGHUP.
  EXPECT_EQ(outcome.status, 129) << outcome.err;
  const std::vector<std::filesystem::path> files = FilesOf(folder.path);
  ASSERT_EQ(files.size(), 1u);
  const std::string told = "brimhold: stopped by SIGHUP: the best square so far, retention ";
  const size_t at = outcome.err.find(told);
  ASSERT_NE(at, std::string::npos) << outcome.err;
  // The search starts at the message found above, and the name is taken from the disk, so the
  // message must name the file that really exists.
  EXPECT_NE(outcome.err.find(", was written to " + files[0].filename().string() + "\n", at),
            std::string::npos)
      << outcome.err;
}

// Progress piped to "head -1": the reader goes at once, and the search still
// runs its time and writes its file.
TEST(ProgramCommandLine, BrimholdRunsOnWhenItsReaderWentAway) {
  BatchFolder folder;
  test_support::ProgramRun run;
  run.Start({BRIMHOLD_PATH, "--batch", "--order", "4", "--kind", "magic", "--minutes", "0.05",
             "--threads", "2", "--seed", "5"},
            folder.path.string(), test_support::ProgramRun::Output::ClosedPipe);
  // Writing to a pipe without a reader raises SIGPIPE, which ends a process by default, or fails
  // with EPIPE when that signal is ignored. Status 0 shows that neither ended the search.
  EXPECT_EQ(run.Wait().status, 0);
  const std::vector<std::filesystem::path> files = FilesOf(folder.path);
  ASSERT_EQ(files.size(), 1u);
  std::ifstream in(files[0], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\r\nmax\r\n15\r\n"), std::string::npos) << text;
}

// A file under any name the search may choose stays, and the squares file
// takes the name with " (2)".
TEST(ProgramCommandLine, BrimholdNeverReplacesAFile) {
  BatchFolder folder;
  std::vector<std::filesystem::path> blockers;
  // The file name holds a time stamp that the test cannot know beforehand, so a file is put under
  // the name of each coming stamp.
  for (const std::string& stamp : test_support::ComingTimeStamps(10)) {
    blockers.push_back(folder.path / ("Brimhold 4 magic " + stamp + " squares.csv"));
    std::ofstream(blockers.back(), std::ios::binary) << "another search";
  }
  // 0.02 minutes is 1.2 seconds. The search is kept short because the stamps prepared above must
  // still cover the moment of writing.
  const auto outcome = RunProgram({BRIMHOLD_PATH, "--batch", "--order", "4", "--kind", "magic",
                                   "--minutes", "0.02", "--threads", "2", "--seed", "5"},
                                  folder.path.string());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  for (const auto& blocker : blockers) {
    std::ifstream in(blocker, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "another search") << blocker;
  }
  const std::vector<std::filesystem::path> files = FilesOf(folder.path);
  // Exactly one file more than before: no blocker went missing and the search wrote a single
  // squares file.
  ASSERT_EQ(files.size(), blockers.size() + 1);
  const auto moved = std::find_if(files.begin(), files.end(), [](const auto& f) {
    return f.filename().string().ends_with(" squares (2).csv");
  });
  ASSERT_NE(moved, files.end());
  // The message must give the name the file finally took, not the one first chosen.
  EXPECT_NE(outcome.err.find("written to " + moved->filename().string()), std::string::npos)
      << outcome.err;
}

// One cap for every program: a request far past the machine is lowered and
// told, and the run goes on.
TEST(ProgramCommandLine, ThreadsPastTheMachineAreLoweredAndTold) {
  // Tarnquist and Morvane get their settings from a file in the working directory, while Brimhold
  // takes them as arguments and so has null pointers here.
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* settingsFile;
    const char* settings;
  } cases[] = {
      {"tarnquist", {TARNQUIST_PATH, "--batch"}, "Retention.ini", "3\n0\n0\n6\n1\n36\n50\n0\n0\n"},
      {"morvane", {MORVANE_PATH, "--batch"}, "Morvane.ini", "3\n0\n5\n1\n25\n5\n2\n"},
      {"brimhold",
       {BRIMHOLD_PATH, "--batch", "--order", "4", "--kind", "semi", "--minutes", "0.01"},
       nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BatchFolder folder;
    // The stream is a temporary that closes at the end of the statement, so the settings are fully
    // on disk before the program starts.
    if (c.settingsFile) std::ofstream(folder.path / c.settingsFile) << c.settings;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--threads", "65536", "--seed", "1"});
    const auto outcome = RunProgram(args, folder.path.string());
    // Too many threads is not a fault, unlike "--threads 0", which ends with status 2.
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The text stops before the new number, because that depends on the machine the test runs on.
    const std::string told = std::string(c.name) + ": --threads 65536 lowered to ";
    EXPECT_NE(outcome.err.find(told), std::string::npos) << outcome.err;
  }
}

}  // namespace
