// The text that makes a field's read fail in the test build of Quorvel.exe:
// typeable, and in no row of the shared edit table.
#pragma once

constexpr char kFailingFieldText[] = "bad_alloc";
