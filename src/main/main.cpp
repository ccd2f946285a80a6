#include "main/run_app.h"

int main() { return velkor::app::run_app(); }
