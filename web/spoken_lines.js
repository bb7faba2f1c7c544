// What a screen reader announces of the program's output: each line once,
// when the program has finished it (the cursor has moved below it, or the
// run has ended), not every change of a cell.  The lines go into a polite
// live region (role log), which keeps the latest of them.  Rows are counted
// from the first row of the run, the scrollback's included.

// The most lines the region keeps, and the most one draw announces: a
// program that writes a thousand rows at once is announced by its last ones.
export const SpokenLimit = 50;

export class SpokenLines {
  constructor(element) {
    this.element = element;
    this.next = 0;  // the first row not announced yet
  }

  reset() {
    this.next = 0;
    this.element.replaceChildren();
  }

  // The rows before row `end` are finished; textOf(row) is a row's text.
  finished(end, textOf) {
    if (end <= this.next) return;
    const lines = document.createDocumentFragment();
    for (let row = Math.max(this.next, end - SpokenLimit); row < end; ++row) {
      const text = textOf(row).trimEnd();
      if (!text) continue;  // an empty row has nothing to say
      const line = document.createElement('div');
      line.textContent = text;
      lines.append(line);
    }
    this.next = end;
    this.element.append(lines);
    let excess = this.element.childElementCount - SpokenLimit;
    while (excess-- > 0) this.element.firstElementChild.remove();
  }
}
