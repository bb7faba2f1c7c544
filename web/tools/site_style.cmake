# Writes the page's style with the console's font as the build made it:
# FONT_SOURCE in place of the WOFF2 font's url (the whole TTF, where
# Debian's fonttools were missing; a font the system has, where the font
# itself was), so that the page asks for no file the site lacks.
#   cmake -DIN=console.css -DOUT=site/console.css -DFONT_SOURCE=... -P site_style.cmake
file(READ ${IN} style)
string(REPLACE "url(\"console.woff2\") format(\"woff2\")" "${FONT_SOURCE}" style "${style}")
file(WRITE ${OUT} "${style}")
