#include "ui/screen.hpp"
