"""The OAuth relay stand-in: the relay's link and token formats, its state and its HTTP server."""
