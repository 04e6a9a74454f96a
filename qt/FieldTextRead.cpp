#include "qt/FieldTextRead.h"

#include <QLineEdit>
#include <QString>

namespace quorvel::qt {

QString ReadLineEditText(const QLineEdit& field) {
    return field.text();
}

}  // namespace quorvel::qt
