#include "batch/InputRules.h"

#include "platform/Messages.h"
#include "relax/Relax.h"

namespace quarnel {

const char* CDiv4Refusal(std::int32_t c, std::int32_t c_div_4) {
  return MaxBandCount(c) < c_div_4 ? kMsgCDiv4TooLarge : nullptr;
}

const char* NDiv4Refusal(std::int32_t n, std::int32_t n_div_4) {
  return MaxBandCount(n) < n_div_4 ? kMsgNDiv4TooLarge : nullptr;
}

const char* LayerNumberRefusal(std::int32_t layer_number) {
  return layer_number > kMaxLayerNumber ? kMsgLayerTooLarge : nullptr;
}

const char* BondLengthRefusal(double length) {
  return length >= kMinBondLength && length <= kMaxBondLength ? nullptr : kMsgBondLength;
}

const char* RelaxBondLengthRefusal(std::optional<double> length) {
  if (!length || (*length >= kRelaxBondLengthMin && *length <= kRelaxBondLengthMax)) return nullptr;
  return kMsgRelaxBondLength;
}

}  // namespace quarnel
