// Filled by the window's Qt bindings.
