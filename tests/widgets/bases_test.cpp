// Control bases, settings-object change chain, the shared info record and
// form positions in the per-user settings.
#include "widgets/_IcClass.h"
#include "widgets/_icproc.h"

#include "platform/application/Application.h"
#include "platform/controls/Forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

// Counts each ParamChange call so a test can see how many change notifications actually got
// through.
class TCountingGraphic : public TIcGraphicControl {
public:
    using TIcGraphicControl::TIcGraphicControl;
    int Changes = 0;

protected:
    void ParamChange(TObject*) override { ++Changes; }
};

TEST(IcControlBases, UpdatesFoldIntoOneChangeAndUnmatchedEndsAreAbsorbed)
{
    EnsureApplication();
    TWinControl owner(nullptr);
    TCountingGraphic g(&owner);
    EXPECT_EQ(g.Parent(), &owner);
    EXPECT_EQ(g.IcInfo(), LoadIcInfo());
    // Two BeginUpdate calls put the update count at 2, and the Change is held back. The first
    // EndUpdate brings it to 1 with nothing delivered. The second brings it to 0 and delivers the
    // one pending change. The third is absorbed, so the count stays 0.
    g.BeginUpdate();
    g.BeginUpdate();
    g.Change();   // folded
    g.EndUpdate();
    EXPECT_EQ(g.Changes, 0);
    g.EndUpdate();
    EXPECT_EQ(g.Changes, 1);
    g.EndUpdate();
    EXPECT_EQ(g.Changes, 1);
    EXPECT_EQ(g.UpdateCount(), 0);
    g.Change();
    EXPECT_EQ(g.Changes, 2);
}

TEST(IcControlBases, GraphicControlNeedsAWindowedOwner)
{
    EnsureApplication();
    TComponent plain(nullptr);
    // A non-windowed owner makes the constructor throw EConvertError; a null owner is accepted and
    // leaves no parent.
    EXPECT_THROW(TCountingGraphic g(&plain), EConvertError);
    TCountingGraphic orphan(nullptr);
    EXPECT_EQ(orphan.Parent(), nullptr);
}

TEST(IcPersistent, ChangeReachesTheOwnerWithTheChangedObject)
{
    TIcPersistent settings, pen;
    TObject* sender = nullptr;
    settings.OnChange = [&](TObject* S) { sender = S; };
    // The pen forwards its change through settings.ChangeObject, so the settings handler receives
    // the pen as sender instead of itself.
    pen.OnChange = [&](TObject* S) { settings.ChangeObject(S); };
    pen.Change();
    EXPECT_EQ(sender, &pen);
    settings.Change();
    EXPECT_EQ(sender, &settings);
}

TEST(IcInfo, OneSharedRecordWithTheLibraryTexts)
{
    EXPECT_EQ(LoadIcInfo(), LoadIcInfo());
    EXPECT_EQ(LoadIcInfo()->pName(), "IcWidgets");
    EXPECT_EQ(LoadIcInfo()->pVersion(), "1.4.0.0");
}

class TdlgPlaced : public TForm {
public:
    explicit TdlgPlaced(TComponent* Owner) : TForm(Owner) { DoCreate(); }
};

TEST(IcFormPositions, SavedPerUserAndClippedToTheScreen)
{
    EnsureApplication();
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("icwidgets-" + std::to_string(::getpid()))).string();
    // Points the per-user settings at a per-process temporary directory; the prefix check below
    // confirms the settings file lands there.
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    TdlgPlaced form(nullptr);
    form.SetBounds(40, 30, 200, 100);
    IcSaveFormPos(&form);
    EXPECT_TRUE(FileExists(IcSettingsFileName()));
    EXPECT_EQ(IcSettingsFileName().rfind(dir, 0), 0u);
    form.SetBounds(0, 0, 200, 100);
    IcLoadFormPos(&form);
    EXPECT_EQ(form.Left(), 40);
    EXPECT_EQ(form.Top(), 30);

    // Clipping example: Left -50 becomes 0, and Top Screen->Height()+10 becomes
    // Screen->Height()-100 so the 100-high form stays on screen; Width stays 200.
    form.SetBounds(-50, Screen->Height() + 10, 200, 100);
    IcSaveFormPos(&form);
    IcLoadFormPos(&form);
    EXPECT_EQ(form.Left(), 0);
    EXPECT_EQ(form.Top(), Screen->Height() - 100);
    EXPECT_EQ(form.Width(), 200);
    std::filesystem::remove_all(dir);
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
