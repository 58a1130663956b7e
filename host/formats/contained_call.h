// Running untrusted code in a child process, as workstations scan plug-ins:
// a crash there ends the child, not the host, and is reported.
#pragma once

#include <functional>
#include <string>

// Runs work in a child process and answers the text it returns. A HostError
// thrown there is thrown again here with its message and status; a child
// that dies by a signal throws HostError "<what> crashed <when> (SIGSEGV)",
// and one that exits on its own "<what> ended the process <when> ...".
std::string run_contained(const std::function<std::string()>& work, const std::string& what,
                          const std::string& when);

// "SIGSEGV" for SIGSEGV, else "signal N".
std::string signal_name(int number);
