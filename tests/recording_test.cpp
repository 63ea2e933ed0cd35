// Recorded runs: a run recorded on the headless host plays back to the same state
// trace and the same file, whichever way it ended; damaged recordings are refused
// with the line and the reason; a recording of another run is caught.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "platform/random.h"
#include "platform/system.h"
#include "record/recording.h"
#include "record/recording_hosts.h"
#include "shell/main.h"
#include "support/fresh_folder.h"
#include "tools/replay/replay_run.h"

namespace trevlo {
namespace {

namespace fs = std::filesystem;
using record::Recording;
using testing::read_file;
using testing::write_file;

// Plays a recording headless, in `folder` ("" = here), its trace into `state_file`.
replay::ReplayResult play_back(const Recording& recording, const std::string& folder,
                               const std::string& state_file) {
    replay::ReplayOptions o;
    o.folder = folder;
    o.state_file = state_file;
    o.playback = recording;
    // Remembered before the replay and restored after it, because the replay may work in another
    // folder while the tests name their files relative to the folder they entered.
    const fs::path here = fs::current_path();
    auto result = replay::run_replay(o);
    fs::current_path(here);
    return result;
}

// Gives the key a recording calls by this name, through the same parser that reads recordings. It
// returns a value, so it can use EXPECT but not ASSERT: a misspelt name fails the test, and the
// run still goes on with the key of a default ScriptedKey.
KeyText named(const char* name) {
    record::ScriptedKey k;
    EXPECT_TRUE(record::parse_key_name(name, k)) << name;
    return k.key;
}

// How the recorded run is driven and ended.
struct RunCase {
    // Becomes the last part of the test's name in googletest, so in an instantiated case it must
    // be unique and made of letters, digits and underscores. A case handed straight to
    // record_live_run may leave it empty.
    const char* name;
    std::vector<std::pair<std::int64_t, const char*>> keys;
    // Zero means no quick exit of this kind, here and in the next field. With both zero the keys
    // themselves must end the program, or the run does not return.
    std::int64_t f12_before_poll = 0; // a quick exit inside that poll
    std::int64_t f12_at_us = 0;       // or one during a pause
};

// The live run: the headless host under the recorder, in folder "live", into ../run.rec and
// ../live.jsonl.
void record_live_run(const RunCase& c) {
    // The folder must exist already. The program finds trevlo3.txt in it, and the recorder's two
    // "../" paths then land beside the folder, where the tests look for them.
    fs::current_path("live");
    // Puts the built-in generator back, so that the random numbers follow from the clock's seed. A
    // source installed earlier would give draws that the playback could not repeat from the
    // recorded clock readings.
    install_random_source(nullptr);
    HeadlessHost host(43210.5);
    for (const auto& [poll, name] : c.keys) host.key_before_poll(poll, named(name));
    if (c.f12_before_poll > 0) host.quick_exit_before_poll(c.f12_before_poll);
    if (c.f12_at_us > 0) host.quick_exit_at_us(c.f12_at_us);
    auto opened = record::RecordingHost::open(host, "../run.rec", "../live.jsonl");
    EXPECT_TRUE(opened.ok()) << opened.fault().words();
    // EXPECT does not return on failure, so a recorder that could not be opened is skipped here
    // and the working folder below is still put back.
    if (opened.ok()) {
        auto& recorder = opened.value();
        install_host(recorder.get());
        // The program leaves by throwing ProgramEnded, both for a quit from the menu and for F12.
        // An ordinary return or another exception fails the test.
        EXPECT_THROW(run_program(), ProgramEnded);
        install_host(nullptr);
        // Destroyed after install_host(nullptr), so the program holds no pointer to it, and before
        // the folder changes, because its output paths are relative to "live". The host it wraps
        // is a local declared earlier and outlives it.
        recorder.reset();
    }
    fs::current_path("..");
}

// Each case gets a fresh folder. record() leaves run.rec, live.jsonl and live/ in it, play() adds
// played/ and played.jsonl, and the test compares the two sides. The working folder is the fresh
// one between these calls.
class RecordingTest : public ::testing::TestWithParam<RunCase> {
  protected:
    void SetUp() override { folder_.enter("trevlo3-recording"); }
    void TearDown() override { folder_.leave(); }

    // The live run, in folder "live".
    void record(const RunCase& c) {
        fs::create_directory("live");
        // A speed of its own, so the file the run began with matters.
        write_file("live/trevlo3.txt", settings_with_speed(-30000));
        record_live_run(c);
    }

    // A whole settings file: sixteen entries of a name line and a score line, from 31 down to 16,
    // then the settings line with the speed as its fourth value. For -30000 that line is
    // "0,-1,-1,-30000,-1". The test compares the recording with this text byte for byte, so line
    // ends count.
    static std::string settings_with_speed(int speed) {
        std::string text;
        for (int score = 31; score >= 16; --score)
            text += "'Qorvu!!!\r\n" + std::to_string(score) + "\r\n";
        return text + "0,-1,-1," + std::to_string(speed) + ",-1\r\n";
    }

    replay::ReplayResult play(const Recording& recording) {
        // Starts empty, so the table the playback loads can come from the recording alone and not
        // from a file left by the live run.
        fs::create_directory("played");
        // The trace's path is made absolute before the replay starts, so that it lands beside
        // live.jsonl whichever folder the replay is in when it opens the file.
        return play_back(recording, "played", (fs::current_path() / "played.jsonl").string());
    }

    testing::FreshFolder folder_;
};

TEST_P(RecordingTest, PlaysBackToTheSameTraceAndFile) {
    record(GetParam());
    Recording recording;
    const Fault fault = record::read_recording("run.rec", recording);
    ASSERT_FALSE(fault) << fault.words();
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(recording.settings);
    EXPECT_EQ(*recording.settings, settings_with_speed(-30000));
    const auto result = play(recording);
    EXPECT_EQ(result.end.status, replay::ReplayStatus::quick_exit) << result.end.message;
    const std::string live = read_file("live.jsonl"), played = read_file("played.jsonl");
    // Two empty traces would compare equal, so the live one must first show that it holds some
    // lines.
    EXPECT_GT(std::count(live.begin(), live.end(), '\n'), 3);
    EXPECT_EQ(live, played);
    EXPECT_EQ(read_file("live/trevlo3.txt"), read_file("played/trevlo3.txt"));
}

// A game started and played a little; Up makes the speed (saved in the file) faster.
const std::vector<std::pair<std::int64_t, const char*>> GAME_KEYS = {
    {1, "Enter"}, {3, "Space"}, {40, "Right"}, {70, "Up"}, {71, "Up"}};

// The numbers after the keys fill f12_before_poll and then f12_at_us. F12InAPause therefore needs
// the 0 to skip the first, and asks for its exit at 1,600,123 microseconds on the host's clock
// instead of at a poll.
INSTANTIATE_TEST_SUITE_P(Ends, RecordingTest,
                         ::testing::Values(RunCase{"QuitFromTheMenu", {{2, "Esc"}, {3, "Esc"}}},
                                           RunCase{"F12InsideAPoll", GAME_KEYS, 90},
                                           RunCase{"F12InAPause", GAME_KEYS, 0, 1'600'123},
                                           RunCase{"AGameGivenUpThenQuit",
                                                   {{1, "Enter"},
                                                    {3, "Space"},
                                                    {30, "Esc"},
                                                    {31, "Esc"},
                                                    {80, "Esc"},
                                                    {200, "Esc"},
                                                    {201, "Esc"}}}),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                             return std::string(info.param.name);
                         });

// Whatever trevlo3.txt the live run started from is recorded as the game saw it, so that the
// playback starts from the same table and ends with the same bytes: a file the game reads
// whole however long its lines, one it cannot read, a folder, none at all.
struct StartCase {
    const char* name;
    // Called with "live" as the working folder and before the run, so its relative names are the
    // ones the program will look for.
    std::function<void()> make; // in the live run's folder
    bool unreadable = false;    // run live as an ordinary user, who may not read it
    // Whether the recording must mark the file as unusable. That differs from no file at all:
    // NoFile expects false here.
    bool recorded_unusable = false;
    const char* recorded_from = "trevlo3.txt"; // the file whose bytes the recording holds
};

// Sixteen entries, the first with a name of 2 << 20 = 2,097,152 letters and the score 1234, then
// 30 down to 16. Other cases cut it by offset: substr(2 << 20) leaves an empty first name and
// begins "\r\n1234", and two bytes further it begins "1234". A change to the first line must keep
// those offsets right.
std::string table_with_a_long_name() {
    std::string text = std::string(2 << 20, 'N') + "\r\n1234\r\n";
    for (int score = 30; score >= 16; --score)
        text += "'Qorvu!!!\r\n" + std::to_string(score) + "\r\n";
    return text + "0,-1,-1,-30000,-1\r\n";
}

// Found by googletest through the argument's namespace, so it must stay in the same one as
// StartCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

const StartCase STARTS[] = {
    {"ANameLineOfTwoMegabytes", [] { write_file("trevlo3.txt", table_with_a_long_name()); }},
    {"AnUnreadableFile",
     [] {
         // Written first and closed to everyone after, since the permissions would stop an
         // ordinary user from writing it.
         write_file("trevlo3.txt", table_with_a_long_name().substr(2 << 20));
         fs::permissions("trevlo3.txt", fs::perms::none);
     },
     true, true},
    {"AFolder", [] { fs::create_directory("trevlo3.txt"); }, false, true},
    {"NoFile", [] {}},
    // A save in place cut off: the load takes the whole copy, and so does the recording.
    {"ASaveInPlaceCutOff",
     [] {
         // The long name's entry, named "Copy" instead.
         const std::string table = table_with_a_long_name().substr((2 << 20) + 2);
         write_file("trevlo3.txt.save-copy", "Copy" + std::string(12, ' ') + "\r\n" + table);
         // The copy is whole and this file is not. The 99 bytes hold "1234\r\n" (6), six entries
         // of 15 bytes (scores 30 to 25) and three characters of the next name, so a load from
         // here would lose the rest of the table and the settings line.
         write_file("trevlo3.txt", "Copy" + std::string(12, ' ') + "\r\n" + table.substr(0, 99));
     },
     false, false, "trevlo3.txt.save-copy"},
};

class StartFileTest : public ::testing::TestWithParam<StartCase> {
  protected:
    void SetUp() override {
        folder_.enter("trevlo3-start");
        // Both folders are opened to everyone explicitly, because the umask may narrow what
        // creation gives. The run as nobody writes its recording and trace in the outer folder and
        // works in "live".
        fs::permissions(folder_.path(), fs::perms::all);
        fs::create_directory("live");
        fs::permissions("live", fs::perms::all);
    }
    void TearDown() override { folder_.leave(); }

    // The live run in folder "live": a game, faster, then F12.
    static void record() { record_live_run(RunCase{"", GAME_KEYS, 90}); }

    // Root reads any file: the live run of an unreadable one runs as nobody.
    static bool running_as_root() {
#ifdef _WIN32
        return false;
#else
        return ::geteuid() == 0;
#endif
    }
    static void record_as_ordinary_user() {
#ifndef _WIN32
        // The child gets a copy of whatever is still buffered, and would print it a second time if
        // it flushed.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The order matters: groups first, then the group id, the user id last, because once
            // the process has given up root it may no longer change the other two. Exit code 125
            // tells a failed switch from a failed run, which gives 1.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(125);
            // Failures noted in here stay in the child's own memory. The exit code is what carries
            // them to the parent, and _exit keeps the child from going on to run the remaining
            // tests.
            record();
            ::_exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // WIFEXITED comes first, since the exit code means something only for a process that ended
        // by itself and not by a signal.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
#endif
    }

    testing::FreshFolder folder_;
};

TEST_P(StartFileTest, PlaysBackFromTheSameTableToTheSameBytes) {
    const StartCase& c = GetParam();
#ifdef _WIN32
    if (c.unreadable)
        GTEST_SKIP() << "Windows has no permission bits that keep a file from its owner";
    if (std::string_view(c.recorded_from) != "trevlo3.txt")
        GTEST_SKIP() << "the save in place and its copy are the POSIX save's";
#endif
    fs::current_path("live");
    c.make();
    // Back to the outer folder, because record_live_run enters "live" itself.
    fs::current_path("..");
    const fs::path recorded_from = fs::path("live") / c.recorded_from;
    // Taken before the run, which may replace the file. An empty text stands for nothing to
    // compare: no file, a folder, or one that may not be read.
    const std::string before =
        fs::is_regular_file(recorded_from) && !c.unreadable ? read_file(recorded_from) : "";
    if (c.unreadable && running_as_root())
        record_as_ordinary_user();
    else
        record();
    // An ASSERT that fails inside a helper returns from that helper alone, so the test has to stop
    // itself here.
    if (HasFatalFailure()) return;

    Recording recording;
    const Fault fault = record::read_recording("run.rec", recording);
    ASSERT_FALSE(fault) << fault.words();
    EXPECT_EQ(recording.settings_unusable, c.recorded_unusable);
    if (!before.empty()) {
        // The recorded settings are an optional, and an empty one is unequal to any text, so a
        // recording without settings fails here too.
        EXPECT_EQ(recording.settings, before);
    }
    fs::create_directory("played");
    const auto result =
        play_back(recording, "played", (fs::current_path() / "played.jsonl").string());
    EXPECT_EQ(result.end.status, replay::ReplayStatus::quick_exit) << result.end.message;
    const std::string live = read_file("live.jsonl");
    // F12 comes at poll 90, so a trace of 80 lines or fewer means the run stopped early, which two
    // equal traces would not reveal.
    EXPECT_GT(std::count(live.begin(), live.end(), '\n'), 80);
    EXPECT_EQ(live, read_file("played.jsonl"));
    if (c.recorded_unusable) {
        // Kept by both: the game could not use it, so neither run replaced it.
        // The playback's stand-in for a file the game cannot use.
        EXPECT_TRUE(fs::is_directory("played/trevlo3.txt"));
        if (c.unreadable) {
            // The permissions must be given back before the contents can be compared. The test's
            // own process created the file and so may change them, even though the run was made by
            // another user.
            fs::permissions("live/trevlo3.txt", fs::perms::owner_read);
            EXPECT_EQ(read_file("live/trevlo3.txt"), table_with_a_long_name().substr(2 << 20));
        }
    } else {
        EXPECT_EQ(read_file("live/trevlo3.txt"), read_file("played/trevlo3.txt"));
        // The Up keys in GAME_KEYS changed the speed, so a working save must differ from the
        // start. For NoFile that means any contents at all; for the save cut off, `before` is the
        // copy's bytes, not the cut file's.
        EXPECT_NE(read_file("live/trevlo3.txt"), before) << "the run saved nothing new";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, StartFileTest, ::testing::ValuesIn(STARTS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordingTextTest, EveryKeyHasANameThatReadsBack) {
    // Samples of each kind: keys with names, a plain letter, a control character, a byte above 127
    // (negative where char is signed), a blank, which also separates the fields of a line, and a
    // scan code given by number.
    for (const KeyText key :
         {KeyText::character(ch::ENTER), KeyText::character('a'), KeyText::character(1),
          KeyText::character(static_cast<char>(233)), KeyText::character(' '),
          KeyText::scan_code(scan::UP), KeyText::scan_code(scan::F11), KeyText::scan_code(99)}) {
        const std::string line = record::key_line(5, key);
        Recording r;
        // The key sits at poll 5 and the end is 5 as well: a key in the very last poll is still
        // accepted, while one after it is refused.
        const Fault fault =
            record::parse_recording("trevlo3 recording 1\nsettings none\n" + line + "end 5\n", r);
        ASSERT_FALSE(fault) << line << fault.words();
        ASSERT_EQ(r.keys.size(), 1u);
        EXPECT_EQ(r.keys[0].key, key) << line;
    }
}

TEST(RecordingTextTest, SettingsAndClocksReadBackExactly) {
    std::string bytes;
    // Every byte value, so line ends, quotes, backslashes and the zero byte must all survive being
    // written as quoted text on one line.
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    // The last double below 86400. Printed with fewer than 17 significant digits it could come
    // back as another number, and the seed taken from it might change; hence the exact comparison
    // below.
    const double clock = 86399.999999999985;
    const std::string text = record::recording_header(bytes) + record::clock_line(clock) +
                             record::quit_line({7, true}) + record::end_line(8);
    Recording r;
    const Fault fault = record::parse_recording(text, r);
    ASSERT_FALSE(fault) << fault.words();
    EXPECT_EQ(r.settings, bytes);
    ASSERT_EQ(r.clocks.size(), 1u);
    EXPECT_EQ(r.clocks[0], clock);
    ASSERT_TRUE(r.quit);
    EXPECT_EQ(r.quit->polls, 7);
    EXPECT_TRUE(r.quit->shown);
    EXPECT_EQ(r.polls, 8);
}

struct Damaged {
    const char* name;
    std::string text;
    // Looked for anywhere in the message, so the wording around it may change.
    const char* error_part;
};

class DamagedRecordingTest : public ::testing::TestWithParam<Damaged> {};

TEST_P(DamagedRecordingTest, IsRefusedSayingWhy) {
    Recording r;
    const Fault fault = record::parse_recording(GetParam().text, r);
    // A Fault is true when it holds an error, so here true is the success.
    EXPECT_TRUE(fault);
    EXPECT_NE(fault.words().find(GetParam().error_part), std::string::npos) << fault.words();
}

const std::string HEAD = "trevlo3 recording 1\nsettings none\n";

// Some cases hang on a detail. CutInALine has no final line end, while NoEnd has one and lacks
// only the end line. KeysGoBack repeats poll 5, so poll numbers must rise, not merely stay level.
// KeyPollHuge is beyond 64 bits. ClockNotANumber matters because nan fails every comparison and
// could slip through a range check. Garbage gives its length, 5, because the zero byte would
// otherwise end the string after two.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedRecordingTest,
    ::testing::Values(
        Damaged{"Empty", "", "not a recording of trevlo3"},
        Damaged{"AnotherFile", "'Qorvu!!!\r\n31\r\n", "not a recording of trevlo3"},
        Damaged{"AnotherVersion", "trevlo3 recording 2\nsettings none\nend 0\n", "not a recording"},
        Damaged{"HeaderOnly", "trevlo3 recording 1\n", "no end line"},
        Damaged{"CutInALine", HEAD + "clock 3600.5\nkey 3 Ent", "line 4 is cut short"},
        Damaged{"NoEnd", HEAD + "clock 3600.5\nkey 3 Enter\n", "no end line"},
        Damaged{"SettingsMissing", "trevlo3 recording 1\nclock 1\nend 0\n",
                "line 2: the settings line must come first"},
        Damaged{"SettingsTwice", HEAD + "settings none\nend 0\n", "line 3: a second settings"},
        Damaged{"SettingsUnquoted", "trevlo3 recording 1\nsettings abc\nend 0\n", "no quoted text"},
        Damaged{"SettingsBadEscape", "trevlo3 recording 1\nsettings \"a\\xZ1\"\nend 0\n",
                "no quoted text"},
        Damaged{"SettingsEscapeCut", "trevlo3 recording 1\nsettings \"a\\x1\"\nend 0\n",
                "no quoted text"},
        Damaged{"SettingsInnerQuote", "trevlo3 recording 1\nsettings \"a\"b\"\nend 0\n",
                "no quoted text"},
        Damaged{"ClockWord", HEAD + "clock noon\nend 0\n", "line 3: \"noon\" is no clock reading"},
        Damaged{"ClockNegative", HEAD + "clock -1\nend 0\n", "no clock reading"},
        Damaged{"ClockTooLate", HEAD + "clock 90000\nend 0\n", "no clock reading"},
        Damaged{"ClockNotANumber", HEAD + "clock nan\nend 0\n", "no clock reading"},
        Damaged{"ClockEmpty", HEAD + "clock\nend 0\n", "no clock reading"},
        Damaged{"KeyWithoutPoll", HEAD + "key Enter\nend 0\n", "\"key POLL NAME\""},
        Damaged{"KeyPollZero", HEAD + "key 0 Enter\nend 0\n", "\"key POLL NAME\""},
        Damaged{"KeyPollHuge", HEAD + "key 99999999999999999999 Enter\nend 0\n",
                "\"key POLL NAME\""},
        Damaged{"KeysGoBack", HEAD + "key 5 Enter\nkey 5 Esc\nend 9\n", "line 4: key poll numbers"},
        Damaged{"UnknownKey", HEAD + "key 5 Return\nend 9\n", "unknown key \"Return\""},
        Damaged{"KeyCodeTooBig", HEAD + "key 5 Char+256\nend 9\n", "unknown key"},
        Damaged{"F12AsAKey", HEAD + "key 5 F12\nend 9\n", "unknown key \"F12\""},
        Damaged{"QuitTwice", HEAD + "quit 5\nquit 6\nend 9\n", "a second quit"},
        Damaged{"QuitBadWord", HEAD + "quit 5 seen\nend 9\n", "\"quit POLLS\""},
        Damaged{"EndWithoutPolls", HEAD + "end\n", "\"end POLLS\""},
        Damaged{"KeyAfterTheEnd", HEAD + "key 10 Enter\nend 9\n", "a key comes after the end"},
        Damaged{"QuitAfterTheEnd", HEAD + "quit 10\nend 9\n", "the quit comes after the end"},
        Damaged{"LinesAfterTheEnd", HEAD + "end 9\nkey 10 Enter\n", "follows the end line"},
        Damaged{"UnknownLine", HEAD + "mouse 3 4\nend 9\n", "\"mouse\" is no line"},
        Damaged{"Garbage", HEAD + std::string("\x01\xff\x00\x7f\n", 5) + "end 0\n", "is no line"}),
    [](const ::testing::TestParamInfo<Damaged>& info) { return std::string(info.param.name); });

// A recording of another run (here: cut down by hand) is caught, never run on blindly.
class ForeignRecordingTest : public ::testing::Test {
  protected:
    void SetUp() override { folder_.enter("trevlo3-foreign"); }
    void TearDown() override { folder_.leave(); }
    replay::ReplayResult play(const std::string& text) {
        Recording r;
        const Fault fault = record::parse_recording(text, r);
        // ASSERT cannot be used in a function that returns a value. These texts are well formed,
        // and it is the playback that must refuse them.
        EXPECT_FALSE(fault) << fault.words();
        return play_back(r, "", "");
    }
    testing::FreshFolder folder_;
};

TEST_F(ForeignRecordingTest, TooFewClockReadingsStopThePlayback) {
    // No clock line at all, so the program's first reading already finds none left.
    const auto r = play(HEAD + "end 5\n");
    EXPECT_EQ(r.end.status, replay::ReplayStatus::failed);
    EXPECT_NE(
        r.end.message.find("reads the clock more often than the recording holds (0 readings)"),
        std::string::npos)
        << r.end.message;
}

TEST_F(ForeignRecordingTest, ARunGoingOnPastTheEndStops) {
    // One clock reading lets the program start, and with no key and no quit recorded it stays in
    // the menu until its polls pass 20.
    const auto r = play(HEAD + "clock 3600\nend 20\n");
    EXPECT_EQ(r.end.status, replay::ReplayStatus::failed);
    EXPECT_NE(r.end.message.find("goes on past the recording's end (key poll 20)"),
              std::string::npos)
        << r.end.message;
}

TEST_F(ForeignRecordingTest, ARunEndingEarlyIsCaught) {
    // The two Esc quit from the menu, as in QuitFromTheMenu, long before the 30 polls that the end
    // line claims.
    const auto r = play(HEAD + "clock 3600\nkey 2 Esc\nkey 3 Esc\nend 30\n");
    EXPECT_EQ(r.end.status, replay::ReplayStatus::failed);
    EXPECT_NE(r.end.message.find("ended after key poll 4, the recorded run after 30"),
              std::string::npos)
        << r.end.message;
}

} // namespace
} // namespace trevlo
