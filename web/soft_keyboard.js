// The on-screen keyboard of phones and tablets.  A keyboard comes up only
// for an editable element, so the console holds one of the page's own: a
// textarea in its shadow tree (the page still sees the console as the
// focused element), which takes the focus whenever the console has it on a
// touch screen.  It never shows its text: what the keyboard sends arrives as
// input events, whose text and line breaks and deletions go to the program
// as keys, and the element keeps one invisible character only, so that a
// keyboard's Backspace always has something to delete.  A physical keyboard
// sends key events for the same keys, which the page takes and cancels, so
// that no input event follows them.

const Kept = '\u00a0';  // the one character the textarea holds

const Style = `
  textarea {
    position: sticky; top: 0; left: 0; display: block;
    width: 1px; height: 1px; margin: 0 0 -1px; padding: 0; border: 0;
    opacity: 0; color: transparent; background: transparent; caret-color: transparent;
    resize: none; overflow: hidden; outline: none;
    font-size: 16px;  /* a smaller one makes some phones zoom in on focus */
  }`;

export class SoftKeyboard {
  // host: the console element.  typeText(text): characters typed; press(code):
  // a press and release of the key of that code; paste(text): a paste.
  constructor(host, {typeText, press, paste}) {
    this.host = host;
    const root = host.attachShadow({mode: 'open'});
    root.innerHTML = `<style>${Style}</style><textarea aria-label="Console keyboard input"
        autocomplete="off" autocorrect="off" autocapitalize="off" spellcheck="false"
        enterkeyhint="enter" rows="1"></textarea><slot></slot>`;
    this.input = root.querySelector('textarea');
    this.input.value = Kept;
    // Whether the console is used by touch: a coarse pointer first, then
    // whatever pointer last touched the console.
    this.touch = window.matchMedia('(pointer: coarse)').matches;

    host.addEventListener('pointerdown', (event) => { this.touch = event.pointerType !== 'mouse'; });
    host.addEventListener('click', () => { if (this.touch) this.focus(); });
    host.addEventListener('focus', () => { if (this.touch) this.focus(); });

    this.input.addEventListener('beforeinput', (event) => {
      if (event.isComposing || event.inputType === 'insertCompositionText') return;
      const text = event.data ?? (event.dataTransfer && event.dataTransfer.getData('text/plain'));
      switch (event.inputType) {
        case 'insertText': case 'insertReplacementText':
          if (text) typeText(text);
          break;
        case 'insertLineBreak': case 'insertParagraph':
          press('Enter');
          break;
        case 'deleteContentBackward': case 'deleteWordBackward': case 'deleteSoftLineBackward':
          press('Backspace');
          break;
        case 'insertFromPaste': case 'insertFromDrop': case 'insertFromYank':
          if (text) paste(text);
          break;
        default:
          break;
      }
      if (event.cancelable) event.preventDefault();
    });
    // A composition's text arrives as it ends; an engine that does not let
    // the page cancel an insertion leaves it in the element until then.
    this.input.addEventListener('compositionend', (event) => {
      if (event.data) typeText(event.data);
      this.keepOnly();
    });
    this.input.addEventListener('input', (event) => {
      if (!event.isComposing) this.keepOnly();
    });
  }

  // The textarea back to its one character, the caret after it.
  keepOnly() {
    if (this.input.value !== Kept) this.input.value = Kept;
    this.input.setSelectionRange(Kept.length, Kept.length);
  }

  focus() {
    if (this.host.shadowRoot.activeElement !== this.input) this.input.focus({preventScroll: true});
    this.keepOnly();
  }
}
