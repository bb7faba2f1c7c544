// Every key form that the terminfo entries of the common terminals list,
// with the key it must decode to: the table is in terminfo_forms.cpp.
#include <gtest/gtest.h>

#include "decoder_cases.h"

namespace terminal {
namespace {

using namespace decoder_cases;

TEST(TerminfoKeys, EveryListedFormDecodesToItsKey) { CheckCases(TerminfoForms()); }

}  // namespace
}  // namespace terminal
