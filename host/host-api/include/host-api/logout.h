#pragma once
// Ending the signed-in session: the front end tells the back end, clears the
// user's data and starts the program again at the login window.

// The log-out: the session ends, the account stays.
void vto_velto_logout();
// The sign-out: the account itself is given up.
void vto_velto_signout();
