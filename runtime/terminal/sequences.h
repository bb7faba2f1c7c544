// Every control sequence the runtime sends to a terminal, with its meaning
// (ECMA-48 and the xterm extensions that all common terminals follow).  The
// sequences that carry numbers are written by the helpers in
// the terminal backend from the prefixes here.
#pragma once

namespace terminal::seq {

// ---- Modes set while the program runs, and their undo -------------------
inline constexpr char AutowrapOn[] = "\x1b[?7h";  // DECSET 7: a glyph past the last column wraps
inline constexpr char MetaSendsEscape[] = "\x1b[?1036h";  // xterm: Alt+key sends ESC key
inline constexpr char MetaSendsEscapeOff[] = "\x1b[?1036l";
inline constexpr char KeypadApplication[] = "\x1b=";  // DECKPAM: keypad keys as SS3 forms
inline constexpr char KeypadNumeric[] = "\x1b>";      // DECKPNM

// ---- Queries (answers arrive as input, see key_decoder.h) ----------------
inline constexpr char CursorQuery[] = "\x1b[6n";  // DSR 6: answer CSI row ; col R
inline constexpr char DeviceAttributesQuery[] = "\x1b[c";  // DA1: answer CSI ? ... c
// At start-up: the cursor and the kitty keyboard flags, then DA1, whose
// answer tells that the terminal will not answer a query whose answer has
// not come first.  The keyboard flags are asked only when keys come from the
// terminal.
inline constexpr char CursorAndKeyboardQuery[] = "\x1b[6n\x1b[?u\x1b[c";
inline constexpr char CursorOnlyQuery[] = "\x1b[6n\x1b[c";
inline constexpr char KeyboardOnlyQuery[] = "\x1b[?u\x1b[c";
// A blank in the terminal's own colours at the cursor, then the cursor and
// DA1 asked again: where the blank went tells whether the terminal stood
// in its last column or waited there to wrap.
inline constexpr char BlankThenCursorQuery[] = "\x1b[0m \x1b[6n\x1b[c";

// ---- Kitty keyboard protocol ------------------------------------------------
// CSI ? u asks for the flags in force (answer CSI ? flags u, which terminals
// without the protocol never send).  The flags are pushed on the terminal's
// own stack and popped on the way out: 1 disambiguate (Esc, Alt and Ctrl
// keys as sequences), 2 event types (repeats and releases), 8 every key as a
// sequence (modifier keys, the keypad's digits), 16 the text a key types (so
// that Shift gives the character of the user's layout).
inline constexpr char KeyboardFlagsPush[] = "\x1b[>27u";
inline constexpr char KeyboardFlagsPop[] = "\x1b[<u";

// ---- Drawing --------------------------------------------------------------
inline constexpr char Csi[] = "\x1b[";  // CSI; followed by parameters and a final byte
inline constexpr char CursorPositionFinal = 'H';  // CUP: CSI row ; col H (1-based)
inline constexpr char CursorForwardFinal = 'C';   // CUF: CSI n C
inline constexpr char CursorBackFinal = 'D';      // CUB: CSI n D
inline constexpr char ScrollRegionFinal = 'r';    // DECSTBM: CSI top ; bottom r (homes the cursor)
inline constexpr char ScrollRegionReset[] = "\x1b[r";  // DECSTBM with no margins
inline constexpr char GraphicsFinal = 'm';        // SGR: CSI p ; ... m
inline constexpr char DefaultColours[] = "\x1b[0m";  // SGR 0: the terminal's own colours
// SGR colour parameters: foreground 30-37, bright 90-97; background 40-47,
// bright 100-107; the ANSI colour order is black, red, green, yellow, blue,
// magenta, cyan, white.
inline constexpr int ForegroundBase = 30;
inline constexpr int BrightForegroundBase = 90;
inline constexpr int BackgroundBase = 40;
inline constexpr int BrightBackgroundBase = 100;
inline constexpr char FreshLine[] = "\r\n";  // CR LF: the start of a new line
inline constexpr char CarriageReturn = '\r';  // CR: to column 1
inline constexpr char Backspace = '\b';       // BS: one column left, never wraps
inline constexpr char LineFeed = '\n';        // LF: one row down; at the bottom row the
                                              // screen scrolls and the top row goes into
                                              // the scrollback

}  // namespace terminal::seq
