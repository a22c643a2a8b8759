"""A stand-in for the groupware's CGI/JSON interface, for tests and development."""
