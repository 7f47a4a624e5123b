#pragma once
// Dates and numbers as the workstation writes them: the system's locale, Russian when the system
// names none (the C/POSIX locale of a service or a bare container).
void UseSystemLocaleOrRussian();
