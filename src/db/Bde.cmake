# BDE-style alias store and SQL access.
