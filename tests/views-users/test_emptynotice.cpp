// The empty-list notice of every list view: painted, exactly as the notice alone looks, while
// the view has no rows, and gone while it has one.
#include "UsersTestHelpers.h"

#include "platform/CResourceModule.h"
#include "platform/CSettingsStore.h"
#include "views/CClientInfosView.h"
#include "views/CClientMessagesView.h"
#include "views/CClientsComView.h"
#include "views/CClientsListView.h"
#include "views/CServerComView.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// Compares screen images of five list views, pixel for pixel, with a picture of the empty-list
// notice alone. Each case says how to build a view, give it one row and take the row away again.
// One loop then expects the notice right after the view is shown, something else while the row is
// there, and the notice again at the end.
struct SNoticeCase
{
    const char* m_pszName;
    const char* m_pszNotice;
    // The settings are passed to every maker so that one table fits all views; the two that need
    // none ignore them.
    std::function<std::unique_ptr<QAbstractItemView>(CSettingsStore&)> m_fnMake;
    std::function<void(QAbstractItemView&)> m_fnFill;  // leaves one row
    std::function<void(QAbstractItemView&)> m_fnEmpty; // leaves none
};

// An unchecked cast, as the table holds all views by their base class. It is valid only while a
// case names the same type here as in its maker.
template <class TView> TView& As(QAbstractItemView& view)
{
    return static_cast<TView&>(view);
}

SLogEntry Entry()
{
    return SLogEntry{"03/15/2010 14:20:05", "ann", 0, "one line at the top"};
}

// Four of the cases share this text; the users list has one of its own.
const char kNoItems[] = "There are no items to show in this view.";

} // namespace

TEST(EmptyNotice, PaintedExactlyWhileAViewHasNoRows)
{
    const SNoticeCase arrCases[] = {
        {"server log", kNoItems,
         [](CSettingsStore& s) { return std::make_unique<CServerComView>(s); },
         [](QAbstractItemView& v) {
             As<CServerComView>(v).AddEntry(Entry());
             // Puts the added entry into the model at once. The image is taken right after, with
             // no turn of the event loop asked for in between.
             As<CServerComView>(v).Model().Flush();
         },
         [](QAbstractItemView& v) { As<CServerComView>(v).DeleteAllItems(); }},
        {"clients log", kNoItems,
         [](CSettingsStore& s) { return std::make_unique<CClientsComView>(s); },
         [](QAbstractItemView& v) {
             As<CClientsComView>(v).AddEntry(Entry());
             As<CClientsComView>(v).Model().Flush();
         },
         [](QAbstractItemView& v) { As<CClientsComView>(v).DeleteAllItems(); }},
        {"users list", "Empty from client's",
         [](CSettingsStore&) { return std::make_unique<CClientsListView>(); },
         [](QAbstractItemView& v) {
             // No routes are set on this view, so the refresh has to manage with the list alone.
             As<CClientsListView>(v).RefreshUsers({{"alice", 0, "10.0.0.1", 1001, 1000000, {}}});
         },
         [](QAbstractItemView& v) { As<CClientsListView>(v).RefreshUsers({}); }},
        {"user details", kNoItems,
         [](CSettingsStore&) { return std::make_unique<CClientInfosView>(); },
         [](QAbstractItemView& v) {
             As<CClientInfosView>(v).ShowUserDetails("10.0.0.1", "1001", "0", 1000000);
         },
         [](QAbstractItemView& v) { As<CClientInfosView>(v).DeleteAllItems(); }},
        {"message history", kNoItems,
         [](CSettingsStore& s) { return std::make_unique<CClientMessagesView>(s); },
         [](QAbstractItemView& v) {
             As<CClientMessagesView>(v).ShowUserMessages({"03/15/2010 14:20:05;hello all"});
         },
         // An entry with an empty text is no row either.
         [](QAbstractItemView& v) {
             As<CClientMessagesView>(v).ShowUserMessages({"03/15/2010 14:20:05;"});
         }},
    };
    for (const SNoticeCase& c : arrCases) {
        SCOPED_TRACE(c.m_pszName);
        // Fresh for each case, and declared before the view so that the directory and the store
        // outlive it. A view may still write its column widths while it is destroyed.
        QTemporaryDir dir;
        CSettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
        const std::unique_ptr<QAbstractItemView> pView = c.m_fnMake(settings);
        ShowView(*pView);
        // Made from the same view once it is shown, so that the reference matches it in size and
        // font.
        const QImage notice = EmptyNoticeImage(*pView, QString::fromLatin1(c.m_pszNotice));
        EXPECT_EQ(ViewportImage(*pView), notice);
        c.m_fnFill(*pView);
        // Shows that the row really arrived, without which the last comparison would prove
        // nothing.
        EXPECT_NE(ViewportImage(*pView), notice);
        c.m_fnEmpty(*pView);
        EXPECT_EQ(ViewportImage(*pView), notice);
    }
}
