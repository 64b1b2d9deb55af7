# InterBase (Firebird) client access.
