// Puts this program's factory where the page finds it, under the script's
// file name (programs/NAME.js), so that any number of programs share the page.
(function () {
  var script = document.currentScript;
  var name = script && /([^/]+)\.js(\?.*)?$/.exec(script.src);
  if (name) (self.consolePrograms = self.consolePrograms || {})[name[1]] = createProgram;
})();
