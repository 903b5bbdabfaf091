-- Session functions of the hotel-sale templates. Installed into a session's temporary schema by
-- the first template that names this script; called always as pg_temp.<name>.

-- The signature of a hotel's sale state on p_Today: one <P ID="…" ST="…" SBD="yymmdd"
-- SED="yymmdd"/> per row, without separator, NULL when there is none. The rows: the hotel's
-- special offers on sale that day (ST = the offer's type, the dates its sale range), its seasons
-- in hotel sales covering the day (ST -1, the season's range) and its ready offer details on sale
-- (ST 0, their sale range); distinct over the rendered values and ordered by ID, ST, SBD, SED, so
-- that an equal state always gives an equal text. The market plays no part. A NULL date leaves
-- its attribute out.
create or replace function pg_temp.HotelSaleSig(p_Hotel text, p_Today timestamp) returns text
language sql stable as $$
  select string_agg('<P ID="' || r.ID || '" ST="' || r.ST || '"'
                    || coalesce(' SBD="' || to_char(r.SBD, 'YYMMDD') || '"', '')
                    || coalesce(' SED="' || to_char(r.SED, 'YYMMDD') || '"', '') || '/>', ''
                    order by r.ID, r.ST, r.SBD, r.SED)
  from (
    select distinct u.ID, u.ST, u.SBD, u.SED
    from (
      select o.RecID, o.SpoType, o.SaleFromDate, o.SaleToDate from HotelSpo o
      where o.Hotel = p_Hotel and p_Today between o.SaleFromDate and o.SaleToDate
      union all
      select s.RecID, -1, s.BegDate, s.EndDate from HotelSeasonV s
      where s.Hotel = p_Hotel and p_Today between s.BegDate and s.EndDate
        and coalesce(s.HotelSaleChk, 0) = 1
      union all
      select d.RecID, 0, d.SaleBegDate, d.SaleEndDate from SpoHotelDet d
      where d.Hotel = p_Hotel and p_Today between d.SaleBegDate and d.SaleEndDate
        and d.Ready = 'Y'
    ) u (ID, ST, SBD, SED)
  ) r
$$;
