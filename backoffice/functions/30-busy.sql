-- The busy marker of a package's price list. The back office holds a session-level advisory
-- lock (1347175001, package id) in its database while it rebuilds the price list; the lock goes
-- with the session, so a crashed rebuild never leaves a package busy. The exporter's searches
-- skip packages whose lock is granted in the database they are told (pg_locks: locktype
-- 'advisory', classid 1347175001, objid = the package id, objsubid 2).
create or replace function dbo.pl_busy_begin(p_CatPackID integer) returns void
language sql as $$
  select pg_advisory_lock(1347175001, p_CatPackID)
$$;

create or replace function dbo.pl_busy_end(p_CatPackID integer) returns boolean
language sql as $$
  select pg_advisory_unlock(1347175001, p_CatPackID)
$$;
