/*
 * Chooses Qt's offscreen platform when the variable is unset or empty; this must run before
 * QApplication is constructed.
 */
#include "tests/support/TestMain.h"

#include <QByteArray>
#include <QtGlobal>

void UseOffscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}
