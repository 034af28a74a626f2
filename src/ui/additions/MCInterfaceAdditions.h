// Installs the application's replacements of platform operations, once at
// start-up on the main thread (before windows are made): translated and
// globally switchable tool tips, the end of text editing when a view is
// clicked, no window restoration, and the document controller with 25
// recent documents. Calling it again changes nothing.
#pragma once

/// Installs the application's replacements of platform operations: translated
/// and globally switchable tool tips, the end of text editing when a view is
/// clicked, no window restoration, and the document controller with 25 recent
/// documents. Once at start-up on the main thread, before windows are made;
/// calling it again changes nothing.
void MCInstallInterfaceAdditions();
