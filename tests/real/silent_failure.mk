# A recipe that fails without printing anything of its own: only make
# reports it.
all:
	false
