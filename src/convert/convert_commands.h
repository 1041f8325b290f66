// The keys and menu items of conversion and virus scanning, bound into
// both browsers from above.
#pragma once

// The archive browser: Ctrl-V (self-extractor back to an archive), Alt-Z
// (virus scan), the menu's "Convert to another format"; the directory
// browser: Alt-V and Ctrl-V (convert the highlighted or the tagged
// files), Ctrl-Z and Alt-Z (scan the tagged files), Alt-S (scan a
// directory).
void convert_commands_bind();
