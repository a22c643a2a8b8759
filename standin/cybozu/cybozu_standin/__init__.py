"""A stand-in for Cybozu Office's SOAP interface ("ag.cgi"), for tests."""
