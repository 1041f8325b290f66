// Placeholder: writes the default configuration once the configuration block exists.
int main() { return 0; }
