#include "tests/qt/FailingFieldTextRead.h"

#include <new>

#include <QLineEdit>
#include <QString>

#include "qt/FieldTextRead.h"

namespace {
bool g_everyReadFails = false;
}  // namespace

EveryFieldReadFails::EveryFieldReadFails() {
    g_everyReadFails = true;
}

EveryFieldReadFails::~EveryFieldReadFails() {
    g_everyReadFails = false;
}

namespace quorvel::qt {

QString ReadLineEditText(const QLineEdit& field) {
    if (g_everyReadFails) throw std::bad_alloc();
    QString text = field.text();
    if (text == QLatin1String(kUnreadableText)) throw std::bad_alloc();
    return text;
}

}  // namespace quorvel::qt
