// The archive browser's main loop: opens the start-up specification and
// runs the browser until the program ends. It never returns.
#pragma once

[[noreturn]] void browser_main_loop();
