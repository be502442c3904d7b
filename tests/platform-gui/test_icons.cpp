// Icons rendered from the modules' vector art.

#include "TestModule.h"

#include "platform/CResourceModule.h"
#include "platform/gui/CIconLoader.h"
#include "platform/gui/CToolbarResource.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

namespace {

// Restores the English module whatever a test does.
struct SCurrentModule
{
    // The guard needs a named local variable. A temporary would be destroyed at the end of its own
    // statement and switch the module back before anything was loaded.
    explicit SCurrentModule(const CResourceModule& module) { CResourceModule::SetCurrent(&module); }
    ~SCurrentModule() { CResourceModule::SetCurrent(nullptr); }
};

QImage Render(const QIcon& icon, int nSize)
{
    // One fixed pixel format makes images from different icons comparable, whatever format the
    // pixmap had.
    return icon.pixmap(QSize(nSize, nSize)).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(IconLoader, RendersEachSizeFromTheVectorArt)
{
    const QIcon icon = CIconLoader::Load(TestModule(), 131);
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> lstSizes = icon.availableSizes();
    EXPECT_TRUE(lstSizes.contains(QSize(16, 16)));
    EXPECT_TRUE(lstSizes.contains(QSize(32, 32)));

    // The art is a one-unit black column at x = 7 of 16 on white: drawn for each size, the
    // column keeps hard edges instead of smearing over its neighbours.
    struct SRow
    {
        int m_nSize;
        int m_nFirstBlack;
        int m_nLastBlack;
    };
    // At 32 pixels one unit of the art is two pixels wide, so the column from 7 to 8 covers pixels
    // 14 and 15.
    for (const SRow& row : {SRow{16, 7, 7}, SRow{32, 14, 15}}) {
        SCOPED_TRACE(row.m_nSize);
        const QImage image = icon.pixmap(QSize(row.m_nSize, row.m_nSize))
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(row.m_nSize, row.m_nSize));
        const int nY = row.m_nSize / 2;
        // The neighbours on both sides must be pure white and the column pure black. Exact
        // equality leaves no room for the grey of a blurred edge.
        EXPECT_EQ(image.pixel(row.m_nFirstBlack - 1, nY), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(row.m_nFirstBlack, nY), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(row.m_nLastBlack, nY), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(row.m_nLastBlack + 1, nY), qRgb(255, 255, 255));
    }
}

TEST(IconLoader, LargeDrawingServesTheLargeSizes)
{
    // Icon 128 of the test module: the striped drawing for small sizes, a black square for
    // large ones.
    const QIcon icon = CIconLoader::Load(TestModule(), 128);
    ASSERT_FALSE(icon.isNull());
    const QImage small = Render(icon, 16);
    const QImage large = Render(icon, 32);
    ASSERT_EQ(small.size(), QSize(16, 16));
    ASSERT_EQ(large.size(), QSize(32, 32));
    EXPECT_EQ(small.pixel(6, 8), qRgb(255, 255, 255));
    EXPECT_EQ(small.pixel(7, 8), qRgb(0, 0, 0));
    // In the striped drawing these two points would be white, as its column covers only 14 and 15
    // at this size. Black here can only come from the large drawing.
    EXPECT_EQ(large.pixel(4, 16), qRgb(0, 0, 0));
    EXPECT_EQ(large.pixel(28, 16), qRgb(0, 0, 0));
}

TEST(IconLoader, EnglishHasEveryIconAndCommandImage)
{
    std::vector<int> icons = {128, 130, 131, 132, 133, 134};
    for (int nId = 149; nId <= 164; ++nId)
        icons.push_back(nId);
    for (int nId : icons)
        EXPECT_FALSE(CIconLoader::Load(CResourceModule::Default(), nId).isNull()) << nId;
    for (int nToolbar : {128, 139, 142}) {
        const std::optional<SToolbarResource> toolbar =
            CToolbarResource::Load(CResourceModule::Default(), nToolbar);
        ASSERT_TRUE(toolbar.has_value()) << nToolbar;
        for (int nCommand : toolbar->m_lstCommands) {
            // A 0 in the command list is a separator and has no image to look for.
            if (nCommand != 0) {
                EXPECT_FALSE(
                    CToolbarResource::CommandImage(CResourceModule::Default(), nCommand).isNull())
                    << nToolbar << " " << nCommand;
            }
        }
    }
}

TEST(IconLoader, MissingOrDamagedArtGivesNoIcon)
{
    EXPECT_TRUE(CIconLoader::Load(TestModule(), 999).isNull());
    // The English module has an icon 130, so a null icon also shows that loading does not fall
    // back to another module.
    EXPECT_TRUE(CIconLoader::Load(TestModule(), 130).isNull());
    EXPECT_TRUE(CIconLoader::FromSvg(QByteArray()).isNull());
    EXPECT_TRUE(CToolbarResource::CommandImage(TestModule(), 100).isNull());
    // The counterpart to the null results above: the module does supply an image where it has
    // usable art.
    EXPECT_FALSE(CToolbarResource::CommandImage(TestModule(), 57604).isNull());
}

TEST(IconLoader, TakesTheCurrentModule)
{
    {
        // The inner block ends the guard's life, so the checks after it run with the module
        // already switched back.
        SCurrentModule current(TestModule());
        EXPECT_FALSE(CIconLoader::Load(128).isNull());
        EXPECT_TRUE(CIconLoader::Load(130).isNull());
    }
    // Back to English, which has no icon 999 and no trace of the other module.
    EXPECT_FALSE(CIconLoader::Load(130).isNull());
    EXPECT_TRUE(CIconLoader::Load(999).isNull());
    // Pixel (28, 16) is black in the test module's icon 128, so a drawing cached by id alone would
    // be caught here.
    EXPECT_NE(Render(CIconLoader::Load(128), 32).pixel(28, 16), qRgb(0, 0, 0));
}

} // namespace
