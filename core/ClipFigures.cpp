/*
 * Turns the ten field texts, in kFields order, into the clip's figures and the byte count the
 * recalculation wrote.
 */
#include "core/ClipFigures.h"

#include "core/Conversions.h"
#include "core/CoreConversions.h"

namespace quorvel {

FieldFigures ReadFieldFigures(const FieldTextViews& texts) {
    const auto textOf = [&texts](int id) { return texts[*FieldIndex(id)]; };
    return {ReadClipFiguresWith<CoreConversions>(textOf), ParseByteCount(textOf(IDC_BYTES))};
}

}  // namespace quorvel
