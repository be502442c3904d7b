#include "platform/gui/CDialogBuilder.h"

#include "platform/gui/CUpDownField.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

namespace {

// A group box drawn as dialog templates mean it: the frame line runs through the middle of the
// title, not below a whole line of it, so the first control inside keeps clear of the line.
class CTemplateGroupBox : public QGroupBox
{
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        // An etched frame: a dark line with a light one inside it, as the etched lines.
        qDrawShadeRect(&painter, rect().adjusted(0, metrics.height() / 2, 0, 0), palette(), true, 1,
                       0);
        if (title().isEmpty())
            return;
        const int nGap = metrics.averageCharWidth() / 2;
        const QRect rcTitle(2 * nGap + 4, 0,
                            metrics.horizontalAdvance(QString(title()).remove(u'&')) + 2 * nGap,
                            metrics.height());
        painter.fillRect(rcTitle, palette().window());
        style()->drawItemText(&painter, rcTitle, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                              isEnabled(), title(), QPalette::WindowText);
    }
};

constexpr const char16_t* kWindowsDialogFonts[] = {u"MS Sans Serif", u"MS Shell Dlg",
                                                   u"MS Shell Dlg 2", u""};

// Templates leave the range to the code that uses the control; this is the up-down's own.
constexpr int kDefaultMinimum = 0;
constexpr int kDefaultMaximum = 100;

// Rounds half away from zero, as the dialog-unit conversion always has.
int MulDiv(int nValue, int nNumerator, int nDenominator)
{
    return static_cast<int>(std::lround(static_cast<double>(nValue) * nNumerator / nDenominator));
}

QSpinBox* NewSpinBox(const SDialogControl& upDown, QWidget* pParent)
{
    auto* pSpin = new CUpDownField(pParent);
    pSpin->SetStepRange(kDefaultMinimum, kDefaultMaximum);
    pSpin->setWrapping(upDown.m_flags.testFlag(EControlFlag::Wrap));
    pSpin->setGroupSeparatorShown(!upDown.m_flags.testFlag(EControlFlag::NoThousands));
    return pSpin;
}

QWidget* NewControl(const SDialogControl& control, QWidget* pParent)
{
    switch (control.m_eKind) {
    case EControlKind::Static: {
        auto* pLabel = new QLabel(control.m_strText, pParent);
        pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A static text wraps when its rectangle holds more than one line.
        pLabel->setWordWrap(control.m_rcUnits.height() >= 16);
        return pLabel;
    }
    case EControlKind::Edit: {
        auto* pEdit = new QLineEdit(pParent);
        pEdit->setFrame(!control.m_flags.testFlag(EControlFlag::NoBorder));
        return pEdit;
    }
    case EControlKind::UpDown:
        return NewSpinBox(control, pParent);
    case EControlKind::CheckBox:
        return new QCheckBox(control.m_strText, pParent);
    case EControlKind::PushButton:
    case EControlKind::DefPushButton: {
        auto* pButton = new QPushButton(control.m_strText, pParent);
        pButton->setDefault(control.m_eKind == EControlKind::DefPushButton);
        return pButton;
    }
    case EControlKind::GroupBox:
        return new CTemplateGroupBox(control.m_strText, pParent);
    case EControlKind::EtchedLine: {
        auto* pLine = new QFrame(pParent);
        bool bVertical = control.m_rcUnits.height() > control.m_rcUnits.width();
        if (control.m_flags.testFlag(EControlFlag::Vertical))
            bVertical = true;
        else if (control.m_flags.testFlag(EControlFlag::Horizontal))
            bVertical = false;
        pLine->setFrameShape(bVertical ? QFrame::VLine : QFrame::HLine);
        pLine->setFrameShadow(QFrame::Sunken);
        return pLine;
    }
    }
    return nullptr;
}

void ApplyWindowStyle(QWidget* pTarget, const SDialogTemplate& dialog, const QSize& size)
{
    if (dialog.m_styles.testFlag(EDialogStyle::Child) || !pTarget->isWindow()) {
        pTarget->setMinimumSize(size);
        pTarget->resize(size);
        return;
    }
    // A dialog frame: title, close button when it has a system menu, never resizable. The
    // small tool-window caption has no counterpart that keeps dialog behaviour, so it is
    // drawn as an ordinary dialog title.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (dialog.m_styles.testFlag(EDialogStyle::Caption))
        flags |= Qt::WindowTitleHint;
    if (dialog.m_styles.testFlag(EDialogStyle::SysMenu))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    pTarget->setWindowFlags(flags);
    pTarget->setWindowTitle(dialog.m_strCaption);
    pTarget->setFixedSize(size);
}

} // namespace

SDialogUnits SDialogUnits::FromFont(const QFont& font)
{
    // Average width over the Latin letters, rounded as the template format defines it.
    const QFontMetrics metrics(font);
    const int nWidth = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {qMax(1, (nWidth / 26 + 1) / 2), qMax(1, metrics.height())};
}

int SDialogUnits::X(int nUnits) const
{
    return MulDiv(nUnits, m_nBaseX, 4);
}

int SDialogUnits::Y(int nUnits) const
{
    return MulDiv(nUnits, m_nBaseY, 8);
}

QRect SDialogUnits::ToPixels(const QRect& rcUnits) const
{
    const int nLeft = X(rcUnits.x());
    const int nTop = Y(rcUnits.y());
    return {nLeft, nTop, X(rcUnits.x() + rcUnits.width()) - nLeft,
            Y(rcUnits.y() + rcUnits.height()) - nTop};
}

QSize SDialogUnits::ToPixels(const QSize& sizeUnits) const
{
    return {X(sizeUnits.width()), Y(sizeUnits.height())};
}

std::optional<CDialogBuilder::ControlMap> CDialogBuilder::Build(QWidget* pTarget, int nDialogId,
                                                                const CResourceModule& module)
{
    const std::optional<SDialogTemplate> dialog = CDialogTemplate::Load(module, nDialogId);
    if (!dialog)
        return std::nullopt;
    return Build(pTarget, *dialog);
}

CDialogBuilder::ControlMap CDialogBuilder::Build(QWidget* pTarget, const SDialogTemplate& dialog)
{
    pTarget->setFont(DialogFont(dialog.m_strFontName, dialog.m_nPointSize));
    const SDialogUnits units = SDialogUnits::FromFont(pTarget->font());
    ApplyWindowStyle(pTarget, dialog, units.ToPixels(dialog.m_sizeUnits));

    ControlMap mapControls;
    const auto Remember = [&mapControls](int nId, QWidget* pWidget) {
        if (nId != -1 && !mapControls.contains(nId))
            mapControls.insert(nId, pWidget);
    };
    QLabel* pPendingLabel = nullptr; // a static text with a mnemonic waits for its control
    const QList<SDialogControl>& lstControls = dialog.m_lstControls;
    for (qsizetype i = 0; i < lstControls.size(); ++i) {
        const SDialogControl& control = lstControls[i];
        QWidget* pWidget = nullptr;
        QRect rcUnits = control.m_rcUnits;
        const bool bBuddyPair = control.m_eKind == EControlKind::Edit &&
                                i + 1 < lstControls.size() &&
                                lstControls[i + 1].m_eKind == EControlKind::UpDown;
        if (bBuddyPair) {
            const SDialogControl& upDown = lstControls[++i];
            pWidget = NewSpinBox(upDown, pTarget);
            rcUnits = rcUnits.united(upDown.m_rcUnits);
            Remember(control.m_nId, pWidget);
            Remember(upDown.m_nId, pWidget);
            if (control.m_flags.testFlag(EControlFlag::Disabled) ||
                upDown.m_flags.testFlag(EControlFlag::Disabled))
                pWidget->setEnabled(false);
        } else {
            pWidget = NewControl(control, pTarget);
            Remember(control.m_nId, pWidget);
            if (control.m_flags.testFlag(EControlFlag::Disabled))
                pWidget->setEnabled(false);
        }
        QRect rcPixels = units.ToPixels(rcUnits);
        if (auto* pLine = qobject_cast<QFrame*>(pWidget);
            pLine && control.m_eKind == EControlKind::EtchedLine) {
            // An etched line is a dark and a light line side by side: two pixels across at least.
            if (pLine->frameShape() == QFrame::VLine)
                rcPixels.setWidth(std::max(rcPixels.width(), 2));
            else
                rcPixels.setHeight(std::max(rcPixels.height(), 2));
        }
        pWidget->setGeometry(rcPixels);
        if (control.m_eKind == EControlKind::GroupBox)
            pWidget->lower(); // a frame behind the controls it surrounds
        if (pPendingLabel && pWidget->focusPolicy() != Qt::NoFocus) {
            pPendingLabel->setBuddy(pWidget);
            pPendingLabel = nullptr;
        }
        auto* pLabel = qobject_cast<QLabel*>(pWidget);
        if (pLabel && control.m_strText.contains(u'&'))
            pPendingLabel = pLabel;
    }
    return mapControls;
}

QFont CDialogBuilder::DialogFont(const QString& strName, int nPointSize)
{
    for (const char16_t* pszName : kWindowsDialogFonts) {
        if (strName.compare(QStringView(pszName), Qt::CaseInsensitive) == 0) {
            QFont font = QApplication::font();
            font.setPointSize(nPointSize);
            return font;
        }
    }
    return QFont(strName, nPointSize);
}
