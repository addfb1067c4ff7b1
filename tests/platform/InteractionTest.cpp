// The interaction seam without a display: the test recorder, the batch interaction on stderr
// and the process-wide switch between them.
#include "BatchInteraction.h"
#include "RecordingInteraction.h"
#include "UserInteraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

// ---- the recorder ---------------------------------------------------------------------------

TEST(RecordingInteraction, ScriptedAnswersAreUsedInOrderThenTheCautiousDefault)
{
    // Each queue is used front first, one item per call of its kind.
    TRecordingInteraction rec;
    rec.YesNoAnswers = {true, false, true};
    rec.ComboAnswers = {"Zand"};
    rec.FileAnswers = {"/a/open.xlsx", "/a/save.csv"};
    rec.FolderAnswers = {"/projecten"};

    EXPECT_TRUE(rec.askYesNo("q1"));
    EXPECT_FALSE(rec.askYesNo("q2"));
    EXPECT_TRUE(rec.askYesNo("q3"));
    // The fourth question finds the three-answer queue empty.
    EXPECT_FALSE(rec.askYesNo("q4")) << "an exhausted queue must answer No";

    EXPECT_EQ(rec.inputComboQuery("Kies", "Type", {"Zand", "Klei"}, "Klei"), "Zand");
    // The default text "Klei" passed to the call is not returned once the queue is empty.
    EXPECT_EQ(rec.inputComboQuery("Kies", "Type", {"Zand", "Klei"}, "Klei"), QString())
        << "an exhausted queue answers like Cancel, not with the default text";

    // Open and save choices share one queue, in call order.
    EXPECT_EQ(rec.chooseOpenFile("Open", "/a", "*.xlsx"), "/a/open.xlsx");
    // Save takes the second FileAnswers item because open and save share that queue.
    EXPECT_EQ(rec.chooseSaveFile("Opslaan", "/a/x.csv", "*.csv", "csv"), "/a/save.csv");
    // A third file call finds the two-item queue empty and gets an empty string.
    EXPECT_EQ(rec.chooseOpenFile("Open", "/a", "*.xlsx"), QString());

    // Folders have their own queue, not shared with files.
    EXPECT_EQ(rec.chooseFolder("Map", "/"), "/projecten");
    EXPECT_EQ(rec.chooseFolder("Map", "/"), QString());
}

TEST(RecordingInteraction, RecordsEveryCallWithItsKindAndText)
{
    TRecordingInteraction rec;
    // Every method is called once, or twice where both values of an argument are recorded. The
    // table at 539 shows the order of the calls is kept.
    rec.showInfo("i");
    rec.showWarning("w");
    rec.showError("e");
    rec.askYesNo("vraag?");
    rec.inputComboQuery("Kies type", "prompt", {}, "default");
    rec.chooseOpenFile("Open tabel", "", "");
    rec.chooseSaveFile("Bewaar tabel", "", "", "");
    rec.chooseFolder("Kies map", "");
    rec.setStatus("Bezig met rekenen");
    rec.setStatus("");
    rec.setProgress(42);
    rec.setProgressVisible(true);
    rec.setProgressVisible(false);
    rec.setBusyCursor(true);
    rec.setBusyCursor(false);
    rec.processEvents();

    // Each call leaves one record: a kind and a text. The text is the message for messages and the
    // title for dialogs. Numbers and flags are stored as decimal text, with true as "1" and false
    // as "0". processEvents stores an empty text.
    const std::vector<std::pair<QString, QString>> expected = {
        {"info", "i"},
        {"warning", "w"},
        {"error", "e"},
        {"ask", "vraag?"},
        {"combo", "Kies type"},
        {"openfile", "Open tabel"},
        {"savefile", "Bewaar tabel"},
        {"folder", "Kies map"},
        {"status", "Bezig met rekenen"},
        {"status", ""},
        {"progress", "42"},
        {"progressvisible", "1"},
        {"progressvisible", "0"},
        {"cursor", "1"},
        {"cursor", "0"},
        {"events", ""},
    };
    // ASSERT on the size first, so the indexed loop below cannot read past the end of Calls.
    ASSERT_EQ(rec.Calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Puts the index into any failure message from the two checks below.
        SCOPED_TRACE(i);
        EXPECT_EQ(rec.Calls[i].Kind, expected[i].first);
        EXPECT_EQ(rec.Calls[i].Text, expected[i].second);
    }

    // Has needs the kind and the text to match exactly, case included. Count counts the calls of
    // one kind whatever their text.
    EXPECT_TRUE(rec.Has("status", "Bezig met rekenen"));
    EXPECT_FALSE(rec.Has("status", "bezig met rekenen")) << "texts compare exactly";
    EXPECT_FALSE(rec.Has("info", "w")) << "the kind must match as well as the text";
    EXPECT_EQ(rec.Count("status"), 2);
    EXPECT_EQ(rec.Count("cursor"), 2);
    EXPECT_EQ(rec.Count("info"), 1);
    EXPECT_EQ(rec.Count("nothing"), 0);
}

TEST(SaveFormats, TheFilterEntryOfAChosenNameAndTheRecordersChoice)
{
    const QString filter = QStringLiteral("Shapefile (*.shp);;Keyhole Markup Language file (*.kml)");
    // FilterSuffixes takes the extension of each "*.ext" pattern inside the parentheses and keeps
    // its case. A bare "*" gives no suffix.
    EXPECT_EQ(FilterSuffixes(QStringLiteral("Afbeeldingen (*.png *.JPG)")), QStringList({"png", "JPG"}));
    EXPECT_EQ(FilterSuffixes(QStringLiteral("Alle bestanden (*)")), QStringList());
    const struct
    {
        const char *file;
        const char *entry;
    } cases[] = {
        {"/a/kaart.kml", "Keyhole Markup Language file (*.kml)"},
        {"/a/kaart.KML", "Keyhole Markup Language file (*.kml)"},
        {"/a/kaart.shp", "Shapefile (*.shp)"},
        // A name whose last dot is no extension of the filter: the first entry.
        {"/a/Demokaart - GVG (cm t.o.v. maaiveld)", "Shapefile (*.shp)"},
        {"/a/kaart.kml.txt", "Shapefile (*.shp)"},
    };
    // FilterEntryForFile matches the name's last suffix against each entry, ignoring case, so
    // "KML" finds "*.kml". A name whose last suffix matches no entry, such as "kml.txt", gets the
    // first entry.
    for (const auto &c : cases)
        EXPECT_EQ(FilterEntryForFile(QString::fromUtf8(c.file), filter), QString::fromUtf8(c.entry)) << c.file;

    // The recorder answers the format from its own queue, else as the name and the dialog give it.
    TRecordingInteraction rec;
    // Four save answers against one FilterAnswers item, so the calls after the first show what
    // happens once the format queue is empty. The empty fourth answer stands for Cancel.
    rec.FileAnswers = {"/a/x (v1.2)", "/a/y.kml", "/a/z", QString()};
    rec.FilterAnswers = {"Keyhole Markup Language file (*.kml)"};
    QString chosen;
    // The name comes from FileAnswers and the format from FilterAnswers, even though the name has
    // no ".kml" of its own.
    EXPECT_EQ(rec.chooseSaveFileAndFilter("Opslaan als", "/a/voorstel", filter, ".shp", chosen), "/a/x (v1.2)");
    EXPECT_EQ(chosen, "Keyhole Markup Language file (*.kml)");
    // FilterAnswers is empty now, so the format follows the name's ".kml" suffix.
    rec.chooseSaveFileAndFilter("Opslaan als", "/a/voorstel", filter, ".shp", chosen);
    EXPECT_EQ(chosen, "Keyhole Markup Language file (*.kml)");
    // "/a/z" has no suffix, and the format comes back as the Shapefile entry.
    rec.chooseSaveFileAndFilter("Opslaan als", "/a/voorstel", filter, ".shp", chosen);
    EXPECT_EQ(chosen, "Shapefile (*.shp)");
    // The empty answer returns an empty path and also empties chosen.
    EXPECT_EQ(rec.chooseSaveFileAndFilter("Opslaan als", "/a/voorstel", filter, ".shp", chosen), QString());
    EXPECT_EQ(chosen, QString());
    // chooseSaveFileAndFilter is recorded under the same kind as chooseSaveFile.
    EXPECT_EQ(rec.Count("savefile"), 4);
    // Records also keep the suggested path, in Folder.
    EXPECT_EQ(rec.Calls.front().Folder, "/a/voorstel");
}

TEST(RecordingInteraction, ClearForgetsCallsButKeepsScriptedAnswers)
{
    TRecordingInteraction rec;
    rec.YesNoAnswers = {true, true};
    EXPECT_TRUE(rec.askYesNo("eerste"));
    // Clear empties Calls only; the second scripted Yes is still queued for the next question.
    rec.Clear();
    EXPECT_TRUE(rec.Calls.empty());
    EXPECT_TRUE(rec.askYesNo("tweede"));
    EXPECT_FALSE(rec.Has("ask", "eerste"));
    EXPECT_TRUE(rec.Has("ask", "tweede"));
}

// ---- the process-wide interaction -----------------------------------------------------------

TEST(UserInteractionSwitch, DefaultsToBatchAndScopesRestoreThePreviousOne)
{
    // With nothing installed, the process-wide interaction is a TBatchInteraction.
    ASSERT_NE(dynamic_cast<TBatchInteraction *>(&UI()), nullptr);

    TRecordingInteraction outer;
    TRecordingInteraction inner;
    {
        // TScopedInteraction installs its argument and, when destroyed, puts back whatever was
        // installed before it, so nested scopes unwind like a stack.
        TScopedInteraction useOuter(outer);
        EXPECT_EQ(&UI(), &outer);
        {
            TScopedInteraction useInner(inner);
            // UI() is looked up at each call, so this warning reaches inner and not outer.
            UI().showWarning("binnen");
        }
        EXPECT_EQ(&UI(), &outer) << "leaving the inner scope must restore the outer recorder";
        UI().showWarning("buiten");
    }
    // Both scopes have ended, so the batch default is back.
    EXPECT_NE(dynamic_cast<TBatchInteraction *>(&UI()), nullptr);
    EXPECT_TRUE(inner.Has("warning", "binnen"));
    EXPECT_FALSE(inner.Has("warning", "buiten"));
    EXPECT_TRUE(outer.Has("warning", "buiten"));
    EXPECT_FALSE(outer.Has("warning", "binnen"));

    // SetUserInteraction installs without a scope. Passing nullptr brings back the batch default
    // rather than leaving no interaction at all.
    SetUserInteraction(&outer);
    EXPECT_EQ(&UI(), &outer);
    SetUserInteraction(nullptr);
    EXPECT_NE(dynamic_cast<TBatchInteraction *>(&UI()), nullptr);
}

// ---- the batch interaction ------------------------------------------------------------------

std::string StderrOf(const std::function<void()> &action)
{
    // gtest's internal capture redirects stderr until GetCapturedStderr ends it and returns
    // everything written in between.
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

struct BatchLineCase
{
    const char *name;
    std::function<void(TBatchInteraction &)> call;
    std::string expected;
};

TEST(BatchInteraction, WritesOneLinePerMessageToStderr)
{
    // The multi-line row expects each run of CR and LF in the message to become one space and a
    // trailing break to be dropped, so every message stays one line. Non-ASCII text must reach
    // stderr as UTF-8 bytes.
    const std::vector<BatchLineCase> cases = {
        {"info", [](TBatchInteraction &b) { b.showInfo("Project opgeslagen"); },
         "Information: Project opgeslagen\n"},
        {"warning", [](TBatchInteraction &b) { b.showWarning("Legendabestand 'x' niet gevonden"); },
         "Warning: Legendabestand 'x' niet gevonden\n"},
        {"error", [](TBatchInteraction &b) { b.showError("Fout in 'tabel.csv'"); },
         "Error: Fout in 'tabel.csv'\n"},
        {"multi-line error stays one line",
         [](TBatchInteraction &b) { b.showError("Regel 1\r\nRegel 2\n\nRegel 3\n"); },
         "Error: Regel 1 Regel 2 Regel 3\n"},
        {"non-ASCII text as UTF-8", [](TBatchInteraction &b) { b.showInfo(QString::fromUtf8("Zoutgehalte µS/cm ≥ 5")); },
         "Information: Zoutgehalte \xC2\xB5S/cm \xE2\x89\xA5 5\n"},
        {"status", [](TBatchInteraction &b) { b.setStatus("Bezig met rekenen"); },
         "Bezig met rekenen\n"},
        {"empty status clears, prints nothing", [](TBatchInteraction &b) { b.setStatus(""); }, ""},
        {"progress and cursor are silent",
         [](TBatchInteraction &b) {
             // Batch mode has no progress bar, cursor or event loop to serve, so none of these
             // calls may write anything.
             b.setProgressVisible(true);
             b.setProgress(50);
             b.setBusyCursor(true);
             b.setBusyCursor(false);
             b.processEvents();
         },
         ""},
    };
    // A fresh TBatchInteraction per case, so no state carries over from an earlier row.
    for (const BatchLineCase &c : cases) {
        SCOPED_TRACE(c.name);
        TBatchInteraction batch;
        EXPECT_EQ(StderrOf([&] { c.call(batch); }), c.expected);
    }
}

TEST(BatchInteraction, ChoicesAreDeclinedAndTheQueryKeepsItsDefault)
{
    TBatchInteraction batch;
    // The query returns its default text without asking. With an empty default it returns an empty
    // string, the same as Cancel.
    EXPECT_EQ(batch.inputComboQuery("Kies", "Type:", {"a", "b"}, "b"), "b");
    EXPECT_EQ(batch.inputComboQuery("Kies", "Type:", {"a", "b"}, ""), QString());
    EXPECT_EQ(batch.chooseOpenFile("Open", "/tmp", "*"), QString());
    EXPECT_EQ(batch.chooseSaveFile("Opslaan", "/tmp/x.csv", "*.csv", "csv"), QString());
    EXPECT_EQ(batch.chooseFolder("Map", "/tmp"), QString());
}

// Puts a pipe with a ready answer on stdin: a batch interaction that read stdin would take
// the "j" and could answer Yes; it must leave the bytes where they are.
class BatchStdin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pipe gets six bytes and its write end is closed, so the pipe holds exactly those
        // bytes followed by end of file.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        FRead = fds[0];
        ASSERT_EQ(write(fds[1], "j\nyes\n", 6), 6);
        close(fds[1]);
        // The real stdin is duplicated first so TearDown can put it back. dup2 then makes
        // descriptor 0 another handle on the pipe's read end.
        FSavedStdin = dup(STDIN_FILENO);
        ASSERT_GE(FSavedStdin, 0);
        ASSERT_EQ(dup2(FRead, STDIN_FILENO), STDIN_FILENO);
    }
    void TearDown() override
    {
        // Both guards skip what SetUp never reached when one of its ASSERTs stopped it early.
        // stdin is put back before FRead is closed.
        if (FSavedStdin >= 0) {
            dup2(FSavedStdin, STDIN_FILENO);
            close(FSavedStdin);
        }
        if (FRead >= 0)
            close(FRead);
    }
    std::string Unread()
    {
        // Non-blocking, so a read from a drained pipe returns at once instead of waiting. It reads
        // up to 64 bytes of whatever stdin has not consumed.
        fcntl(FRead, F_SETFL, fcntl(FRead, F_GETFL) | O_NONBLOCK);
        char buffer[64];
        const ssize_t n = read(FRead, buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }

    // Kept open beside its copy on descriptor 0; both read the same pipe, so any byte taken
    // through stdin is missing from Unread.
    int FRead = -1;
    int FSavedStdin = -1;
};

TEST_F(BatchStdin, QuestionIsPrintedAndAnsweredNoWithoutTouchingStdin)
{
    TBatchInteraction batch;
    bool answer = true;
    const std::string err = StderrOf([&] { answer = batch.askYesNo("Project overschrijven?"); });
    EXPECT_FALSE(answer);
    EXPECT_NE(err.find("Project overschrijven?"), std::string::npos) << err;
    // A single newline: the question is printed as one line, with no prompt for input after it.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // All six bytes are still in the pipe, which shows askYesNo read nothing from stdin.
    EXPECT_EQ(Unread(), "j\nyes\n");
}

} // namespace
