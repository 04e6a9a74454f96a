#include "tests/qt/FailingFieldTextRead.h"

#include <QLineEdit>
#include <QString>
#include <new>

#include "qt/FieldTextRead.h"

namespace quorvel::qt {

QString ReadLineEditText(const QLineEdit& field) {
    QString text = field.text();
    if (text == QLatin1String(kUnreadableText)) throw std::bad_alloc();
    return text;
}

}  // namespace quorvel::qt
