// The input checks' messages, shared by the main window and the command line.
#pragma once

namespace quarnel {

inline const char* const kMsgCDiv4TooLarge = "Value must be smaller than c div 4 !";
inline const char* const kMsgNDiv4TooLarge = "Value must be smaller than n div 4 !";
inline const char* const kMsgLayerTooLarge = "Value must be smaller or equal to 2 !";

}  // namespace quarnel
