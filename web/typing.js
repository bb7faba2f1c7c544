// Text typed into the program as keys: a paste, or what an on-screen
// keyboard inserts.  Each character is one typed key; a line end (CR LF, CR
// or LF) is one Enter.  Pure: no page, no module.

// The most characters one paste types; what is past it is dropped.
export const PasteLimit = 4096;

// The characters of a text as Unicode code points, line ends as '\n' (which
// the program gets as Enter), at most limit of them; dropped counts the rest.
export function typedCharacters(text, limit = Infinity) {
  const characters = [];
  let dropped = 0;
  for (const c of String(text).replace(/\r\n?/g, '\n')) {
    if (characters.length < limit) characters.push(c.codePointAt(0));
    else ++dropped;
  }
  return {characters, dropped};
}
