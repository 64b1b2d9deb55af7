#pragma once

// Blocking TCP sockets for the FTP client.
