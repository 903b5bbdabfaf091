-- A component of the second table.
select 1 as "One";
