#!/bin/sh
# Stands in for the web browser and the desktop's "open" command during a driven run: notes
# each address the module asks to open, one per line, for the driver to act on. Opens
# nothing itself; the driver takes a sign-in address to headless Chromium.
printf '%s\n' "$*" >> "${E2E_OPENED_LOG:?}"
